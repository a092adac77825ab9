#pragma once

#include <string>
#include <string_view>

// Every test starts in an empty working directory of its own, so relative paths are safe to use.

namespace Zorv::Testing {

/// The absolute form of a path relative to the working directory.
std::string Absolute(const std::string& path);

/// Creates or replaces the file, and any missing directories above it.
void WriteFile(const std::string& path, std::string_view bytes = {});
/// Empty when there is no such file.
std::string ReadFile(const std::string& path);

/// The permission bits, following links.
unsigned PermissionsOf(const std::string& path);
int CountEntries(const std::string& directory);

/// The absolute path of something in the build folder, such as "bin/TestChild".
std::string BuiltFile(const std::string& path);

/// For good: makes every write that would take a file past `bytes` fail, as on a full disk. For a child.
void LimitFileSize(std::size_t bytes);
/// For good: hands the working directory to an ordinary user and becomes that user, if this process is
/// root, so that permission bits count. For a child.
void DropPrivileges();

} // namespace Zorv::Testing
