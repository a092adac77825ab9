#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace Zorv::Testing {

/// How long a test waits for what must happen. Generous, for loaded machines.
inline constexpr int kPatienceMs = 20'000;

/// Asks `condition` until it holds, and returns whether it did in time.
bool Eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = std::chrono::milliseconds(kPatienceMs));

/// How long `action` took, in milliseconds.
long MillisecondsTaken(const std::function<void()>& action);

/// Runs `body` in a forked child, for what cannot be undone in a process. The test fails when a check in
/// the child does, or when the child dies. No other thread may be running.
void InChildProcess(const std::function<void()>& body);

/// InChildProcess, with an empty file system of mode 000 mounted over /proc in a mount namespace of the
/// child's own, as a sandbox may leave /proc. False, running nothing, where this process may not do that.
bool InChildWithoutProc(const std::function<void()>& body);

/// Copies a built helper program into `directory` under a name that no other process has, and returns the
/// copy's absolute path. Kills by name or path are aimed at such copies only.
std::string CopyProgram(const std::string& program, const std::string& directory = ".");

/// `text` as one word of a shell command, whatever it holds.
std::string ShellWord(const std::string& text);

/// Runs a shell command and returns its standard output. The test fails unless it exits with 0.
std::string RunCommand(const std::string& command);

int CountOpenDescriptors();
int CountThreads();
/// How many of this process's threads have that name.
int CountThreads(const std::string& name);

} // namespace Zorv::Testing
