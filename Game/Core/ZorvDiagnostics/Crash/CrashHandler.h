#pragma once

#include "ZorvPlatform/Crash/FaultChannel.h"
#include "ZorvPlatform/Crash/Minidump.h"
#include "ZorvStandard/Types.h"

#include <functional>
#include <map>
#include <optional>

#include <pthread.h>
#include <sys/mman.h>

namespace Zorv {

using CrashHandlerFlags = uint32;
inline constexpr CrashHandlerFlags kCrashKeepMetadata = 1;
inline constexpr CrashHandlerFlags kCrashWriteMinidump = 2;  ///< Without it, no crash is caught.
inline constexpr CrashHandlerFlags kCrashUnderDebugger = 4;  ///< Catch crashes also in a traced process.
inline constexpr CrashHandlerFlags kCrashLaunchReporter = 8; ///< Run the reporter after the dump.
inline constexpr CrashHandlerFlags kCrashUniqueNames = 32;   ///< The path is a directory.

// Results of catch_exception_raise.
inline constexpr int kExceptionForwarded = 0;
inline constexpr int kExceptionDeclined = 5;

/// Records a crash: a bad access, an illegal instruction, an arithmetic fault or a breakpoint.
///
/// The faulting thread hands over to the handler's own thread. That stops all others, writes the minidump,
/// gives the signals back to their earlier handlers, runs the reporter to its end, calls the callback and
/// kills the process. A stack overflow is caught on the thread that called Initialize and on every Thread.
/// A crash in a forked child goes to the earlier handlers. Docs/Formats.md describes the files.
///
/// Two crashes end the process at once, with no dump, reporter or callback: a stack overflow on a plain
/// std::thread, which has no stack left to handle it on, and any crash on a thread that blocks every signal,
/// as some host threads do, since the signal cannot reach the handler there.
///
/// Nothing is locked: one thread at a time may call.
class CrashHandler {
public:
    /// Runs while every other thread is stopped wherever it was, so it should neither allocate nor lock.
    using Callback = std::function<void()>;

    static constexpr uint_size kMetadataFileSize = 0x80000;
    static constexpr uint_size kMetadataSlotSize = 256;

    /// Made on first use; uninitialized and destroyed at exit.
    static CrashHandler& GetInstance();

    /// The files are `path` + ".kvp" and `path` + ".dmp", and the directories above them are created. With
    /// kCrashUniqueNames they get new names in the directory `path`, or in the system's temporary directory
    /// when that one cannot be written.
    ///
    /// An earlier initialization is undone first. After a failure, which is logged, the handler is
    /// uninitialized.
    bool Initialize(const char* path, CrashHandlerFlags flags, Callback callback = {});
    void Uninitialize();

    /// Stops catching crashes, then CloseFiles.
    void Shutdown();
    /// Closes the metadata file, which stays on disk, and deletes whatever is at the minidump's path. A later
    /// crash writes no dump.
    void CloseFiles();

    // These four give false when there is no metadata file, or when it has no room for a new key.

    /// Keys that differ only in case share one entry. The value is cut at 255 bytes.
    bool SetMetadata(const char* key, const char* value);
    /// With three decimals.
    bool SetMetadataFloat(const char* key, float value);
    /// Sets "LogFile1", then "LogFile2", and so on.
    bool AddLogFile(const char* path);
    /// Appends an entry without a value, even for a known key. It is the one that keys with this
    /// FNV1HashNoCase set from now on.
    bool RegisterMetadataKey(const char* key, uint32 hash);

    /// Fills kMetadataSlotSize bytes: the value, blanks and a line feed.
    static void WriteMetadataSlot(char* slot, const char* value);
    /// The mapping of the metadata file, or MAP_FAILED.
    char* GetMetadataBuffer() const { return mMetadataMap; }

    /// Raises the fault signal `exception` on a thread of this process, for whoever handles it now. The codes
    /// are the signal's code and the address; missing ones are 0.
    ///
    /// Declined when there is no such thread, or when the handler was installed without SA_SIGINFO. When
    /// there is no handler at all, the process exits with kExceptionDeclined.
    static int ForwardException(pid_t thread, int exception, const int64* codes, uint32 codeCount);

private:
    using Path = char[kMaxPath + 1];

    CrashHandler() = default;
    ~CrashHandler() { Uninitialize(); }

    // Setting up and tearing down.
    static void CreateDumpDirectory(const char* path);
    bool OpenMetadataFile(const char* path);
    bool ChooseMinidumpName(const char* path);
    bool BuildReporterArguments();
    bool InstallExceptionHandler();
    void RestoreExceptionPorts();
    void CloseMetadataFile();
    void RemoveMinidumpFile();

    // On the faulting thread, inside its signal handler.
    void HandleExceptionMessage(const Platform::Fault& fault);
    void ReplyToExceptionMessage(const Platform::Fault& fault) const;

    // On the exception thread. From HandleCrash on, nothing may allocate or lock.
    static void* ExceptionThread(void* handler);
    const Platform::Fault* ReceiveExceptionMessage();
    [[noreturn]] void HandleCrash(const Platform::Fault& fault) noexcept;
    void SuspendOtherThreads();
    void WriteMinidump(const Platform::Fault& fault) const;
    void LaunchReporter();
    void WaitForReporter() const;

    CrashHandlerFlags mFlags = 0;
    pid_t mProcess = 0; ///< The one that was initialized; a forked child only has a copy of all this.

    Path mMetadataPath = {};
    Platform::UniqueDescriptor mMetadataFile;
    char* mMetadataMap = static_cast<char*>(MAP_FAILED);
    std::map<uint32, char*> mMetadataKeys; ///< From the hash of a key to its slot.
    uint32 mMetadataUsed = 0;
    uint32 mLogFileCount = 0;

    Platform::FaultHandlers mSavedPorts;
    Platform::FaultChannel mExceptionPort;
    std::optional<pthread_t> mExceptionThread;

    Path mMinidumpPath = {};
    Platform::MinidumpSystem mSystem;
    const Platform::SuspendedThread* mSuspendedThreads = nullptr;

    char mArgumentPool[2048] = {};
    char* mArgumentList[20] = {};
    pid_t mReporterPid = -1;
    Callback mCrashCallback;
};

} // namespace Zorv

/// Declines an exception of another process than the caller's, and forwards any other: see
/// CrashHandler::ForwardException. `exceptionPort` is not used.
extern "C" [[gnu::visibility("default")]] int catch_exception_raise(uint32 exceptionPort, pid_t thread,
                                                                    pid_t task, int exception,
                                                                    const int64* codes, uint32 codeCount);
