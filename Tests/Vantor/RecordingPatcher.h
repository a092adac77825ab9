/*
 * Exports the patcher's C entry points from whichever source includes it and turns calls to them
 * into text that a test can read back. The macros generate one function per name, which passes its
 * own name to RecordCall; that writes the record and picks the answer. The state they share lies
 * in files of the current directory, so a test sets the outcome by creating a file before the call
 * and needs no symbol in common with the library.
 */
#pragma once

// A patcher for one source file of a library or of the tests, which defines ZORV_PATCHER_SOURCE.
//
// Every call adds "<source> <function>(<request>)" to the file "calls" and answers "<function> answer".
// While a file "fail" exists the result is 0, and while "overfill" does, the answer fills the whole buffer.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A null request is recorded as the word null and an empty one as bare parentheses, so the two can
// be told apart. Records follow each other without a line break.
int RecordCall(const std::string& function, const char* request, char* buffer = nullptr, int size = 0) {
    std::ofstream calls("calls", std::ios::app);
    calls << ZORV_PATCHER_SOURCE " " << function << '(' << (request ? request : "null") << ')';
    if (buffer) {
        // The caller must hand over exactly 16,384 zeroed bytes. The zeros also terminate the
        // answer below, since copy writes no terminator.
        if (size != 16'384 || std::count(buffer, buffer + size, 0) != size)
            calls << " with a wrong buffer";
        // This leaves no zero byte in the buffer, so the caller meets text without an end.
        if (std::filesystem::exists("overfill"))
            std::fill_n(buffer, size, 'x');
        else
            (function + " answer").copy(buffer, size);
    }
    return !std::filesystem::exists("fail");
}

} // namespace

#define ZORV_ENTRY extern "C" [[gnu::visibility("default")]] int
#define ZORV_REQUEST(name)                                                                                   \
    ZORV_ENTRY name(const char* request) {                                                                   \
        return RecordCall(#name, request);                                                                   \
    }
#define ZORV_CANCEL(name)                                                                                    \
    ZORV_ENTRY name() {                                                                                      \
        return RecordCall(#name, "");                                                                        \
    }
#define ZORV_QUERY(name)                                                                                     \
    ZORV_ENTRY name(char* buffer, int size) {                                                                \
        return RecordCall(#name, "", buffer, size);                                                          \
    }
#define ZORV_QUERY_WITH_REQUEST(name)                                                                        \
    ZORV_ENTRY name(const char* request, char* buffer, int size) {                                           \
        return RecordCall(#name, request, buffer, size);                                                     \
    }

/// The path of version N is the text of the file "version-N".
ZORV_ENTRY GameVersionToPath(const char* version, char* pathOut, int size) {
    // A recorded failure returns before the path is read. A missing or empty version file, or a
    // path longer than size - 1 characters, makes getline fail and gives 0.
    return RecordCall("GameVersionToPath", version) &&
           std::ifstream(std::string("version-") + version).getline(pathOut, size);
}
ZORV_REQUEST(InstallGameVersion)
ZORV_CANCEL(CancelInstallGame)
ZORV_QUERY(GetInstallGameProgress)
ZORV_REQUEST(PreviewGameVersion)
ZORV_CANCEL(CancelPreviewGame)
ZORV_QUERY(GetPreviewGameProgress)
ZORV_REQUEST(UninstallGameVersion)
ZORV_CANCEL(CancelUninstallGame)
ZORV_QUERY(GetUninstallGameProgress)
ZORV_REQUEST(PreviewUninstallGameVersion)
ZORV_CANCEL(CancelPreviewUninstallGame)
ZORV_QUERY(GetPreviewUninstallGameProgress)
ZORV_QUERY(EnumerateInstalledGameVersions)
ZORV_QUERY(EnumerateUninstallableGameVersions)
ZORV_QUERY_WITH_REQUEST(EnumerateLatestGameVersions)
ZORV_QUERY(InstalledGameVersionSize)
ZORV_QUERY(InstalledGameVersionSizeProgress)
#ifndef ZORV_PATCHER_Incomplete
ZORV_CANCEL(CancelInstalledGameVersionSize)
#endif
ZORV_QUERY_WITH_REQUEST(KeepInstalledVersions)
