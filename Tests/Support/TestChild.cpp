// The program that process tests start and kill.
//
// It writes how it was started to "<its own path>.<pid>", one "name=value" on each line. Then the argument
// "exit=N" ends it with that code, and "descendants=N" forks a chain of that many more. Otherwise it stays
// until the file "<its own path>.quit" appears, or for at most a minute.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void Report(const std::string& self, int argc, char** argv) {
    int extraDescriptors = 0;
    for (int descriptor = STDERR_FILENO + 1; descriptor < 2048; ++descriptor)
        extraDescriptors += fcntl(descriptor, F_GETFD) != -1;
    sigset_t blocked;
    sigprocmask(SIG_BLOCK, nullptr, &blocked);
    const bool defaultSignals = !sigismember(&blocked, SIGTERM) && std::signal(SIGPIPE, SIG_DFL) == SIG_DFL;
    const char* marker = std::getenv("zorv_launched");

    // A test may be over, and its folder gone, before its last child has got this far.
    std::error_code ignored;
    const std::string id = std::to_string(getpid());
    const std::string draft = self + "-draft" + id;
    {
        std::ofstream report(draft);
        for (int i = 0; i < argc; ++i)
            report << "argument=" << argv[i] << '\n';
        report << "directory=" << fs::current_path(ignored).string() << "\nmarker=" << (marker ? marker : "")
               << "\nextraDescriptors=" << extraDescriptors << "\ndefaultSignals=" << defaultSignals << '\n';
    }
    fs::rename(draft, self + "." + id, ignored);
}

} // namespace

int main(int argc, char** argv) {
    const std::string self = fs::read_symlink("/proc/self/exe");
    const std::string order = argc > 1 ? argv[1] : "";
    const int number = std::atoi(order.c_str() + (order.find('=') + 1));

    for (int left = order.starts_with("descendants=") ? number : 0; left > 0 && fork() == 0; --left) {
    }
    Report(self, argc, argv);
    if (order.starts_with("exit="))
        return number;

    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    const fs::path folder = fs::path(self).parent_path();
    while (std::chrono::steady_clock::now() < end && fs::exists(folder) && !fs::exists(self + ".quit"))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
