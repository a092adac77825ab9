#include "Vantor/Launcher/VantorPatcher.h"

#include "Vantor/Support/VantorLog.h"
#include "ZorvStandard/DesignPatterns/Immortal.h"
#include "ZorvStandard/SystemHooks/DynamicLibrary.h"
#include "ZorvStandard/SystemHooks/FileFunctions.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"
#include "ZorvStandard/SystemHooks/SyncObjects/Mutex.h"

#include <algorithm>
#include <functional>

constinit std::atomic<int> gVantorPatcherAvailable = -1;

namespace {

using Functions = VantorPatcherFunctions;

/// Shared with every call under way, so that a new set-up does not unload the code that it runs.
struct Patcher {
    Zorv::DynamicLibrary library;
    Functions functions = {}; ///< All usable, or all null.
};

struct Bridge {
    Zorv::Mutex mutex;
    std::shared_ptr<const Patcher> patcher; ///< Guarded by mutex.
};

Bridge& GetBridge() {
    static Zorv::Immortal<Bridge> bridge;
    return *bridge;
}

void SetPatcher(std::shared_ptr<const Patcher> patcher) {
    const std::scoped_lock lock(GetBridge().mutex);
    GetBridge().patcher.swap(patcher);
}

/// Passes each entry of the table and its name to `accept`, and returns whether it accepted them all.
template <typename Accept>
bool AllEntries(Functions& table, Accept accept) {
#define ZORV_ENTRY(name) accept(table.name, #name)
    const bool accepted[] = {
        ZORV_ENTRY(GameVersionToPath),
        ZORV_ENTRY(InstallGameVersion),
        ZORV_ENTRY(CancelInstallGame),
        ZORV_ENTRY(GetInstallGameProgress),
        ZORV_ENTRY(PreviewGameVersion),
        ZORV_ENTRY(CancelPreviewGame),
        ZORV_ENTRY(GetPreviewGameProgress),
        ZORV_ENTRY(UninstallGameVersion),
        ZORV_ENTRY(CancelUninstallGame),
        ZORV_ENTRY(GetUninstallGameProgress),
        ZORV_ENTRY(PreviewUninstallGameVersion),
        ZORV_ENTRY(CancelPreviewUninstallGame),
        ZORV_ENTRY(GetPreviewUninstallGameProgress),
        ZORV_ENTRY(EnumerateInstalledGameVersions),
        ZORV_ENTRY(EnumerateUninstallableGameVersions),
        ZORV_ENTRY(EnumerateLatestGameVersions),
        ZORV_ENTRY(InstalledGameVersionSize),
        ZORV_ENTRY(InstalledGameVersionSizeProgress),
        ZORV_ENTRY(CancelInstalledGameVersionSize),
        ZORV_ENTRY(KeepInstalledVersions),
    };
#undef ZORV_ENTRY
    static_assert(std::size(accepted) == sizeof table / sizeof table.GameVersionToPath);
    return std::all_of(std::begin(accepted), std::end(accepted), std::identity());
}

bool TakeFromLibrary(Patcher& patcher) {
    char directory[Zorv::kMaxPath];
    if (!Zorv::std_getcwd(sizeof directory, directory) ||
        !patcher.library.Open((std::string(directory) + "/patcher.dylib").c_str()))
        return false;
    return AllEntries(patcher.functions, [&]<typename Function>(Function& entry, const char* name) {
        entry = reinterpret_cast<Function>(patcher.library.GetSymbol(name));
        if (!entry)
            Vantor_LogFormat(kVantorError, kVantorEntrySize, "Could not load %s\n", name);
        return entry != nullptr;
    });
}

bool TakeFromHost(Patcher& patcher) {
    const Functions* table = VantorPatcher_GetFunctionTable();
    patcher.functions = table ? *table : Functions{};
    return AllEntries(patcher.functions, [](auto entry, const char*) { return entry != nullptr; });
}

template <typename Function, typename... Arguments>
int Call(Function Functions::*entry, Arguments... arguments) {
    std::unique_lock lock(GetBridge().mutex);
    const std::shared_ptr<const Patcher> patcher = GetBridge().patcher;
    lock.unlock();
    const Function function = patcher ? patcher->functions.*entry : nullptr;
    return function ? function(arguments...) : 0;
}

template <typename Function, typename... Arguments>
int LogAndCall(const char* text, Function Functions::*entry, Arguments... arguments) {
    Vantor_LogLevel(kVantorInfo, text);
    return Call(entry, arguments...);
}

int LogAndRequest(const char* activity, int (*Functions::*entry)(const char*), const char* request) {
    Vantor_LogFormat(kVantorInfo, kVantorShortTextSize, "%s %s\n", activity, Zorv::OrEmpty(request));
    return Call(entry, request);
}

} // namespace

int VantorPatcher_Init() {
    gVantorPatcherAvailable = 0;
    SetPatcher(nullptr);

    const auto patcher = std::make_shared<Patcher>();
    const bool available = TakeFromLibrary(*patcher) || TakeFromHost(*patcher);
    if (!available)
        patcher->functions = {};
    SetPatcher(patcher);
    gVantorPatcherAvailable = available;

    Vantor_LogLevel(
        kVantorInfo,
        available ? "Using WENZ back patching support.\n"
                  : "Could not load patching support. Back patching support for replays is disabled.\n");
    return available ? 1 : -1;
}

int VantorPatcher_GameVersionToPath(const char* version, char* pathOut, int size) {
    return Call(&Functions::GameVersionToPath, version, pathOut, size);
}

int VantorPatcher_InstallGameVersion(const char* request) {
    return LogAndRequest("Installing game version", &Functions::InstallGameVersion, request);
}

int VantorPatcher_CancelInstallGame() {
    return LogAndCall("Cancelling game install\n", &Functions::CancelInstallGame);
}

int VantorPatcher_GetInstallGameProgress(char* buffer, int size) {
    return Call(&Functions::GetInstallGameProgress, buffer, size);
}

int VantorPatcher_PreviewGameVersion(const char* request) {
    return LogAndRequest("Previewing game version", &Functions::PreviewGameVersion, request);
}

int VantorPatcher_CancelPreviewGame() {
    return LogAndCall("Cancelling game preview\n", &Functions::CancelPreviewGame);
}

int VantorPatcher_GetPreviewGameProgress(char* buffer, int size) {
    return Call(&Functions::GetPreviewGameProgress, buffer, size);
}

int VantorPatcher_UninstallGameVersion(const char* request) {
    return LogAndRequest("Uninstalling game version", &Functions::UninstallGameVersion, request);
}

int VantorPatcher_CancelUninstallGame() {
    return LogAndCall("Cancelling uninstall\n", &Functions::CancelUninstallGame);
}

int VantorPatcher_GetUninstallGameProgress(char* buffer, int size) {
    return Call(&Functions::GetUninstallGameProgress, buffer, size);
}

int VantorPatcher_PreviewUninstallGameVersion(const char* request) {
    return LogAndRequest("Previewing uninstall version", &Functions::PreviewUninstallGameVersion, request);
}

int VantorPatcher_CancelPreviewUninstallGame() {
    return LogAndCall("Cancelling uninstall preview\n", &Functions::CancelPreviewUninstallGame);
}

int VantorPatcher_GetPreviewUninstallGameProgress(char* buffer, int size) {
    return Call(&Functions::GetPreviewUninstallGameProgress, buffer, size);
}

int VantorPatcher_EnumerateInstalledGameVersions(char* buffer, int size) {
    return LogAndCall("Enumerating installed game versions\n", &Functions::EnumerateInstalledGameVersions,
                      buffer, size);
}

int VantorPatcher_EnumerateUninstallableGameVersions(char* buffer, int size) {
    return LogAndCall("Enumerating uninstallable game versions\n",
                      &Functions::EnumerateUninstallableGameVersions, buffer, size);
}

int VantorPatcher_EnumerateLatestGameVersions(const char* request, char* buffer, int size) {
    return LogAndCall("Enumerating latest available game versions\n", &Functions::EnumerateLatestGameVersions,
                      request, buffer, size);
}

int VantorPatcher_InstalledGameVersionSize(char* buffer, int size) {
    return LogAndCall("Querying game version size\n", &Functions::InstalledGameVersionSize, buffer, size);
}

int VantorPatcher_InstalledGameVersionSizeProgress(char* buffer, int size) {
    return LogAndCall("Querying game version size progress\n", &Functions::InstalledGameVersionSizeProgress,
                      buffer, size);
}

int VantorPatcher_CancelInstalledGameVersionSize() {
    return LogAndCall("Canceling game version size calculation\n",
                      &Functions::CancelInstalledGameVersionSize);
}

int VantorPatcher_KeepInstalledVersions(const char* request, char* buffer, int size) {
    return LogAndCall("Getting/Setting keep installed versions\n", &Functions::KeepInstalledVersions, request,
                      buffer, size);
}
