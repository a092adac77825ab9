/*
 * Lets tests wait on conditions, run code in forked children, start shell commands and count this
 * process's threads and descriptors. Children report through their exit status, which the parent
 * turns into a GoogleTest failure. The counts come from listing /proc/self, so they need a
 * readable /proc.
 */
#include "Support/Processes.h"

#include "Support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <thread>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Zorv::Testing {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    for (const auto end = Clock::now() + limit; Clock::now() < end;) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last check after the deadline, so even a limit of 0 asks once.
    return condition();
}

long MillisecondsTaken(const std::function<void()>& action) {
    const auto start = Clock::now();
    action();
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

void InChildProcess(const std::function<void()>& body) {
    // Output still buffered at the fork would be written by both processes.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // An exception leaving the body terminates the child here instead of unwinding into its
        // copy of the test runner.
        [&]() noexcept { body(); }();
        std::fflush(nullptr);
        // _exit skips static destructors and exit handlers, which belong to the parent.
        _exit(testing::Test::HasFailure());
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(status, 0) << "The child process failed";
}

namespace {

/// Makes /proc an empty file system that nobody but the privileged may search, for this process alone.
bool MaskProc() {
    // Mounts are made private first, or the one over /proc could propagate out of the new
    // namespace.
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("none", "/proc", "tmpfs", 0, "mode=000") == 0;
}

} // namespace

bool InChildWithoutProc(const std::function<void()>& body) {
    std::fflush(nullptr);
    // A throwaway child tries the masking first, since a process cannot undo it and a refusal must
    // not fail the test.
    const pid_t probe = fork();
    if (probe == 0)
        _exit(MaskProc() ? 0 : 1);
    int status = -1;
    if (probe < 0 || waitpid(probe, &status, 0) != probe || status != 0)
        return false;
    InChildProcess([&] {
        ASSERT_TRUE(MaskProc());
        body();
    });
    return true;
}

std::string CopyProgram(const std::string& program, const std::string& directory) {
    fs::create_directories(directory);
    const fs::path copy = fs::canonical(directory) / (program + "-" + std::to_string(getpid()) + "-" +
                                                      std::to_string(std::random_device()()));
    fs::copy_file(BuiltFile("bin/" + program), copy);
    return copy;
}

std::string ShellWord(const std::string& text) {
    std::string word = "'";
    // A quote closes the word, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    for (const char c : text)
        word += c == '\'' ? std::string(R"('\'')") : std::string(1, c);
    return word + "'";
}

std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "re");
    char buffer[4096];
    // If popen failed, the count is 0 and the -1 below fails the check.
    while (const std::size_t count = pipe ? std::fread(buffer, 1, sizeof buffer, pipe) : 0)
        output.append(buffer, count);
    EXPECT_EQ(pipe ? pclose(pipe) : -1, 0) << command << "\n" << output;
    return output;
}

int CountOpenDescriptors() {
    // Includes the descriptor that the listing itself holds open, so compare counts rather than
    // read one alone.
    return CountEntries("/proc/self/fd");
}

int CountThreads() {
    return CountEntries("/proc/self/task");
}

int CountThreads(const std::string& name) {
    int count = 0;
    // The kernel keeps 15 characters of a thread's name and ends comm with a newline; longer names
    // never match.
    for (const auto& thread : fs::directory_iterator("/proc/self/task"))
        count += ReadFile(thread.path() / "comm") == name + "\n";
    return count;
}

} // namespace Zorv::Testing
