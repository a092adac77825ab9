#pragma once

#include "ZorvStandard/Types.h"

#include <string>
#include <vector>

namespace Zorv::File {

/// Appends the name, without its directory, of every entry that a provider lists for the pattern.
void ListMatchingFiles(const std::string& pattern, std::vector<std::string>& out);
/// The same, and then the compiled config caches: the pattern with "bin" appended.
void ListMatchingFilesAndCompiled(const std::string& pattern, std::vector<std::string>& out);

/// Removes a directory on disk with all that is in it, however deep. A symbolic link, also as `path`, is
/// removed and never followed. When a file will not go, or a directory cannot be read, the other files still
/// do, but every directory stays. What another process removes meanwhile counts as removed, so two can delete
/// one tree at once. True, doing nothing, for what is not a directory. False, doing nothing, for a path that
/// ends in "." or "..".
bool DeleteDirectoryTree(const char* path);

/// Reads from the disk, past the providers.
bool ReadWholeFile(const char* path, std::vector<uint8>& out);

} // namespace Zorv::File
