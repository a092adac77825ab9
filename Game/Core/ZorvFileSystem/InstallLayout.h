#pragma once

#include "ZorvStandard/Types.h"

#include <string>

// The install's standard folders. The first call of any Get function here fixes the working directory that
// they derive from, and its layout, for the life of the process. Any thread may call.

namespace Zorv {

enum class InstallLayout : int {
    PatchDeployment = 0, ///< Runs from inside the patch system's "/WENZ" tree.
    Partner = 1,
    DeveloperTree = 2,
    Unknown = 3,
};

/// The layout whose markers (see Docs/Formats.md) score highest in `directory`; Unknown for a tie.
InstallLayout DetectInstallLayout(const std::string& directory);
/// `directory`, cut in front of the patch system's tree in a patch deployment.
std::string BaseDirectoryOf(const std::string& directory, InstallLayout layout);

InstallLayout GetInstallLayout();
std::string GetBaseDirectory();

// These create their folder, open to all users, and return its path ending in "/".

std::string GetLogRootDirectory();
/// Empty when not writable. A null or empty type prints an error and gives the log root.
std::string GetLogDirectory(const char* logType);
/// "DATA/CFG/", which is not created, in a developer tree or when the folder is not writable.
std::string GetConfigDirectory();
/// Empty when not writable.
std::string GetScreenshotDirectory();

/// Turns every run of separators into one "/", but keeps a leading pair. `out` needs room for `in` and may
/// be `in`. Returns the length written; 0 for a null pointer or an empty input.
uint_size NormalizePath(const char* in, char* out, bool dropTrailingSeparator);

} // namespace Zorv
