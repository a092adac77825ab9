#include "Vantor/Support/VantorLog.h"

#include "Vantor/Support/VantorGuard.h"
#include "Vantor/Vantor.h"
#include "ZorvFileSystem/InstallLayout.h"
#include "ZorvStandard/DesignPatterns/Immortal.h"
#include "ZorvStandard/SystemHooks/FileFunctions.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"
#include "ZorvStandard/SystemHooks/SyncObjects/Mutex.h"

#include <atomic>
#include <cerrno>

namespace {

struct VantorLogState {
    /// Recursive, so that a mark and its entry can be written as one.
    Zorv::Mutex mutex{true};
    char path[Zorv::kMaxPath] = ""; ///< Guarded by mutex.
    std::atomic<bool> enabled = false;
};

VantorLogState& State() {
    static Zorv::Immortal<VantorLogState> state;
    return *state;
}

} // namespace

int Vantor_Init(const char* name) {
    Vantor_Guard([&] {
        char fileName[kVantorMediumTextSize];
        Zorv::std_snprintf(fileName, sizeof fileName, "vantor-%s.log", Zorv::OrEmpty(name));
        return Vantor_LogOpen(fileName);
    });
    Vantor_LogFormat(kVantorInfo, kVantorMediumTextSize, "vantor [%s] initializing...\n",
                     Zorv::OrEmpty(name));
    return 1;
}

int Vantor_Remove() {
    const std::scoped_lock lock(State().mutex);
    Vantor_LogLevel(kVantorInfo, "vantor exiting...\n");
    return Vantor_LogDisable();
}

int Vantor_LogOpen(const char* fileName) {
    const std::string directory = Zorv::GetLogDirectory("Vantor Logs");
    VantorLogState& state = State();
    const std::scoped_lock lock(state.mutex);
    state.enabled = !directory.empty() && Zorv::std_mkdir_tree(directory.c_str()) &&
                    Zorv::CopyWhole(state.path, sizeof state.path, directory + fileName);
    return state.enabled;
}

int Vantor_LogDisable() {
    State().enabled = false;
    return 1;
}

bool Vantor_LogIsEnabled() {
    return State().enabled;
}

int Vantor_LogWrite(const char* text) {
    VantorLogState& state = State();
    const std::scoped_lock lock(state.mutex);
    if (!state.enabled)
        return 0;

    // Opened anew for each entry, so that nothing is lost when the process is killed or the file is moved.
    const int savedError = errno;
    Zorv::FilePtr file(Zorv::std_fopen(state.path, "ae"));
    const bool opened = file != nullptr;
    if (opened)
        Zorv::std_fputs(text, file.get());
    file.reset();
    errno = savedError;
    return opened;
}

int Vantor_Log(const char* format, ...) {
    if (!Vantor_LogIsEnabled())
        return 0;
    char entry[kVantorEntrySize];
    va_list args;
    va_start(args, format);
    Zorv::std_vsnprintf(entry, sizeof entry, format, args);
    va_end(args);
    return Vantor_LogWrite(entry);
}

int Vantor_LogLevel(int level, const char* text) {
    static constexpr const char* kPrefixes[] = {"INFO: ", "WARNING: ", "ERROR: "};
    Vantor_Log("%s%s", level >= kVantorInfo && level <= kVantorError ? kPrefixes[level] : "",
               Zorv::OrEmpty(text));
    return 1;
}

void Vantor_LogFormat(int level, uint_size textSize, const char* format, ...) {
    char text[kVantorEntrySize];
    va_list args;
    va_start(args, format);
    Zorv::std_vsnprintf(text, std::min(textSize, kVantorEntrySize), format, args);
    va_end(args);
    Vantor_LogLevel(level, text);
}

int Vantor_LogSystemError(const char* tag) {
    constexpr uint_size kMarkSize = 512;
    if (!tag)
        return Vantor_LogLevel(kVantorInfo, "Error");
    Vantor_LogFormat(kVantorInfo, kMarkSize, "[%s] %s", tag, "Error");
    return 1;
}

int Vantor_Fail(const char* text) {
    Vantor_LogLevel(kVantorError, text);
    return 0;
}

int Vantor_FailSystemCall(const char* tag, int level, const char* text) {
    const std::scoped_lock lock(State().mutex);
    Vantor_LogSystemError(tag);
    Vantor_LogLevel(level, text);
    return 0;
}
