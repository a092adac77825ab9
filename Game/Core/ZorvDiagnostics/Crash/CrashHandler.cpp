#include "ZorvDiagnostics/Crash/CrashHandler.h"

#include "ZorvLogging/Log.h"
#include "ZorvPlatform/Crash/ForkAndExecute.h"
#include "ZorvPlatform/ProcessTable.h"
#include "ZorvPlatform/RetryInterrupted.h"
#include "ZorvPlatform/SignalStack.h"
#include "ZorvPlatform/Threads.h"
#include "ZorvStandard/SystemHooks/FileFunctions.h"
#include "ZorvStandard/SystemHooks/HashFunctions.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"
#include "ZorvText/Strings/FormatString.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Zorv {
namespace {

using Platform::Fault;
using Platform::UniqueDescriptor;

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

/// Creates or empties a file that only its owner may read. Safe after a crash.
UniqueDescriptor OpenPrivateFile(const char* path) {
    UniqueDescriptor file(open(path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly));
    if (file)
        fchmod(file.Get(), kOwnerOnly);
    return file;
}

/// Creates a private file under a name that nobody else has, and stores the name.
UniqueDescriptor CreateUniqueFile(std::span<char> name, const char* directory, const char* extension) {
    for (const char* candidate : {directory, OrEmpty(std::getenv("TMPDIR")), P_tmpdir}) {
        directory = candidate;
        if (IsDirectory(directory) && access(directory, W_OK | X_OK) == 0)
            break;
    }
    if (std_snprintf(name.data(), static_cast<uint_size>(name.size()), "%szorvXXXXXX%s",
                     WithTrailingSlash(directory).c_str(), extension) < 0) {
        errno = ENAMETOOLONG;
        return {};
    }
    return UniqueDescriptor(mkostemps(name.data(), static_cast<int>(std_strlen(extension)), O_CLOEXEC));
}

/// Logs a step of the installation that gave an error. Readers of logs match on the steps' names, so these
/// are the same on every system.
bool StepSucceeded(const char* step, int error) {
    if (error != 0)
        Log(kLogWarn, kLogGroupDBG, "Couldn't install exception handler. %s returned %d", step, error);
    return error == 0;
}

} // namespace

CrashHandler& CrashHandler::GetInstance() {
    static CrashHandler instance;
    return instance;
}

bool CrashHandler::Initialize(const char* path, CrashHandlerFlags flags, Callback callback) {
    Uninitialize();
    mLogFileCount = 0;
    mFlags = flags;
    mProcess = getpid();
    mCrashCallback = std::move(callback);

    path = OrEmpty(path);
    CreateDumpDirectory(path);
    bool succeeded = !(flags & kCrashKeepMetadata) || OpenMetadataFile(path);
    if (flags & kCrashWriteMinidump && (flags & kCrashUnderDebugger || !Platform::IsBeingTraced()))
        succeeded =
            succeeded && ChooseMinidumpName(path) && BuildReporterArguments() && InstallExceptionHandler();
    if (!succeeded)
        Uninitialize();
    return succeeded;
}

void CrashHandler::Uninitialize() {
    Shutdown();
    mMetadataPath[0] = '\0';
}

void CrashHandler::Shutdown() {
    const Platform::CancellationGuard noCancellation;
    RestoreExceptionPorts();

    // When a crash came first, the join never returns and its files are left alone. A forked child has no
    // thread to join, and the callback runs on it.
    const std::optional<pthread_t> thread = std::exchange(mExceptionThread, std::nullopt);
    if (thread && mProcess == getpid() && !pthread_equal(*thread, pthread_self()))
        pthread_join(*thread, nullptr);
    CloseFiles();
}

void CrashHandler::CloseFiles() {
    CloseMetadataFile();
    RemoveMinidumpFile();
}

bool CrashHandler::SetMetadata(const char* key, const char* value) {
    if (!key)
        return false;
    const uint32 hash = FNV1HashNoCase(key);
    if (!mMetadataKeys.contains(hash) && !RegisterMetadataKey(key, hash))
        return false;
    WriteMetadataSlot(mMetadataKeys[hash], value);
    return true;
}

bool CrashHandler::SetMetadataFloat(const char* key, float value) {
    char text[kMetadataSlotSize];
    std_snprintf(text, sizeof text, "%.3f", value);
    return SetMetadata(key, text);
}

bool CrashHandler::AddLogFile(const char* path) {
    char key[32];
    FormatString(key, sizeof key, "LogFile%1", ++mLogFileCount);
    return SetMetadata(key, path);
}

bool CrashHandler::RegisterMetadataKey(const char* key, uint32 hash) {
    if (!key || mMetadataMap == MAP_FAILED)
        return false;
    const std::size_t length = std::strlen(key);
    const std::size_t end = mMetadataUsed + length + 1 + kMetadataSlotSize;
    if (end > kMetadataFileSize)
        return false;

    char* entry = mMetadataMap + mMetadataUsed;
    mMetadataKeys[hash] = entry + length + 1;
    std_sprintf(entry, "%s=", key);
    mMetadataUsed = static_cast<uint32>(end);
    return true;
}

void CrashHandler::WriteMetadataSlot(char* slot, const char* value) {
    constexpr uint_size kRoom = kMetadataSlotSize - 1;
    const uint_size length = std_strnlen(OrEmpty(value), kRoom);
    std::memmove(slot, OrEmpty(value), length);
    std::memset(slot + length, ' ', kRoom - length);
    slot[kRoom] = '\n';
}

int CrashHandler::ForwardException(pid_t thread, int exception, const int64* codes, uint32 codeCount) {
    const Platform::FaultHandlerKind handler = Platform::CurrentFaultHandler(exception);
    if (handler == Platform::FaultHandlerKind::None)
        std::exit(kExceptionDeclined);

    const auto code = [&](uint32 index) { return codes && index < codeCount ? codes[index] : 0; };
    const bool forwarded =
        handler == Platform::FaultHandlerKind::Detailed &&
        Platform::RaiseFault(thread, exception, static_cast<int>(code(0)), static_cast<uint64>(code(1)));
    return forwarded ? kExceptionForwarded : kExceptionDeclined;
}

void CrashHandler::CreateDumpDirectory(const char* path) {
    const std::string text = path;
    for (std::size_t slash = 0; (slash = text.find('/', slash + 1)) != std::string::npos;) {
        if (mkdir(text.substr(0, slash).c_str(), S_IRWXU) != 0 && errno != EEXIST)
            return Log(kLogWarn, kLogGroupDBG, "Couldn't initialize minidump path. mkdir returned %d", errno);
    }
}

bool CrashHandler::OpenMetadataFile(const char* path) {
    if (mFlags & kCrashUniqueNames) {
        mMetadataFile = CreateUniqueFile(mMetadataPath, path, ".kvp");
    } else {
        std_snprintf(mMetadataPath, sizeof mMetadataPath, "%s.kvp", path);
        mMetadataFile = OpenPrivateFile(mMetadataPath);
    }
    if (!mMetadataFile) {
        Log(kLogWarn, kLogGroupDBG, "Couldn't initialize crash metadata file. last error returned %d", errno);
        return false;
    }

    // The blocks are claimed now: on a full disk, a store into a mapped hole would be a crash of its own.
    if (posix_fallocate(mMetadataFile.Get(), 0, kMetadataFileSize) != 0)
        return false;
    mMetadataMap = static_cast<char*>(
        mmap(nullptr, kMetadataFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, mMetadataFile.Get(), 0));
    if (mMetadataMap == MAP_FAILED) {
        Log(kLogWarn, kLogGroupDBG, "Couldn't initialize crash metadata file. mmap returned %d", errno);
        return false;
    }
    std::memset(mMetadataMap, ' ', kMetadataFileSize);
    return true;
}

bool CrashHandler::ChooseMinidumpName(const char* path) {
    if (!(mFlags & kCrashUniqueNames)) {
        std_snprintf(mMinidumpPath, sizeof mMinidumpPath, "%s.dmp", path);
    } else if (!CreateUniqueFile(mMinidumpPath, path, ".dmp")) {
        mMinidumpPath[0] = '\0';
        Log(kLogWarn, kLogGroupDBG, "Couldn't initialize minidump file. tempnam returned %d", errno);
        return false;
    }
    return true;
}

bool CrashHandler::BuildReporterArguments() {
    const std::string id = std::to_string(mProcess);
    const char* const arguments[] = {"ZorvCrashReporter", "-minidump", mMinidumpPath, "-metadata",
                                     mMetadataPath,       "-pid",      id.c_str()};
    static_assert(sizeof arguments < sizeof mArgumentList);

    uint_size used = 0;
    char** entry = mArgumentList;
    for (const char* argument : arguments) {
        if (!CopyWhole(mArgumentPool + used, sizeof mArgumentPool - used, argument)) {
            mArgumentList[0] = nullptr;
            return false;
        }
        *entry++ = mArgumentPool + used;
        used += std_strlen(argument) + 1;
    }
    *entry = nullptr;
    return true;
}

bool CrashHandler::InstallExceptionHandler() {
    mSystem = Platform::MinidumpSystem::Gather();

    // The thread starts before the signals are taken, so that no fault waits for one that never comes.
    pthread_t thread{};
    if (!StepSucceeded("mach_port_allocate", mExceptionPort.Open()) ||
        !StepSucceeded("mach_port_insert_right", Platform::EnsureSignalStack()) ||
        !StepSucceeded("task_get_exception_ports", mSavedPorts.Save()) ||
        !StepSucceeded("pthread_create", Platform::StartThread(thread, ExceptionThread, this)))
        return false;
    mExceptionThread = thread;
    const auto onFault = [](const Fault& fault) { GetInstance().HandleExceptionMessage(fault); };
    return StepSucceeded("task_set_exception_ports", mSavedPorts.Install(onFault));
}

void CrashHandler::RestoreExceptionPorts() {
    mSavedPorts.Restore();
    mExceptionPort.Close();
}

void CrashHandler::CloseMetadataFile() {
    if (mMetadataMap != MAP_FAILED)
        munmap(mMetadataMap, kMetadataFileSize);
    mMetadataMap = static_cast<char*>(MAP_FAILED);
    mMetadataFile.Reset();
    mMetadataKeys.clear();
    mMetadataUsed = 0;
}

void CrashHandler::RemoveMinidumpFile() {
    // A forked child that exits must not take its parent's dump with it.
    if (mMinidumpPath[0] && mProcess == getpid())
        DeletePath(mMinidumpPath);
    mMinidumpPath[0] = '\0';
}

void CrashHandler::HandleExceptionMessage(const Fault& fault) {
    if (fault.process == mProcess)
        mExceptionPort.Send(fault);
    ReplyToExceptionMessage(fault);
}

void CrashHandler::ReplyToExceptionMessage(const Fault& fault) const {
    // Only a fault that is declined gets a reply: one of a forked child, or one that came after Shutdown.
    mSavedPorts.PassOn(fault);
}

void* CrashHandler::ExceptionThread(void* handler) {
    // Nobody is left to deal with a fault of this thread, and an earlier handler might repeat it for ever.
    Platform::MakeFaultsFatal();
    CrashHandler& self = *static_cast<CrashHandler*>(handler);
    if (const Fault* fault = self.ReceiveExceptionMessage())
        self.HandleCrash(*fault);
    return nullptr;
}

const Fault* CrashHandler::ReceiveExceptionMessage() {
    return mExceptionPort.Receive();
}

void CrashHandler::HandleCrash(const Fault& fault) noexcept {
    SuspendOtherThreads();
    if (mMinidumpPath[0])
        WriteMinidump(fault);
    RestoreExceptionPorts();
    if (mFlags & kCrashLaunchReporter) {
        LaunchReporter();
        WaitForReporter();
    }
    if (mCrashCallback)
        mCrashCallback();

    kill(getpid(), SIGKILL);
    // The first process of a container is immune to its own signals.
    _exit(128 + SIGKILL);
}

void CrashHandler::SuspendOtherThreads() {
    mSuspendedThreads = Platform::SuspendOtherThreads();
}

void CrashHandler::WriteMinidump(const Fault& fault) const {
    if (const UniqueDescriptor file = OpenPrivateFile(mMinidumpPath))
        Platform::WriteMinidump(file.Get(), mSystem, fault, mSuspendedThreads);
}

void CrashHandler::LaunchReporter() {
    mReporterPid = Platform::ForkAndExecute(mArgumentList);
}

void CrashHandler::WaitForReporter() const {
    if (mReporterPid > 0)
        Platform::RetryInterrupted([&] { return waitpid(mReporterPid, nullptr, 0); });
}

} // namespace Zorv

int catch_exception_raise(uint32, pid_t thread, pid_t task, int exception, const int64* codes,
                          uint32 codeCount) {
    if (task != getpid())
        return Zorv::kExceptionDeclined;
    return Zorv::CrashHandler::ForwardException(thread, exception, codes, codeCount);
}
