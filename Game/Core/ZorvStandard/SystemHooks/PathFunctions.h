#pragma once

#include "ZorvStandard/Types.h"

#include <string>
#include <string_view>

// Paths as text; nothing here but the executable's location asks the system. Both "/" and "\" separate.
// A result that does not fit its buffer is a failure and leaves the buffer empty: no path is ever cut
// into another one.

namespace Zorv {

inline constexpr char kPathSeparators[] = "/\\";

constexpr bool IsPathSeparator(char c) {
    return c == '/' || c == '\\';
}

/// Adds a "/" unless the text ends in one or is empty.
std::string WithTrailingSlash(std::string_view directory);

/// Splits "a/b/c.tar.gz" into "a/b", "c.tar" and ".gz". The directory is "/" for a name in the root and "."
/// for a bare name; the drive is always empty. Any buffer may be null. False for a null or empty path.
bool std_splitpath(const char* path, char* drive, uint_size driveSize, char* dir, uint_size dirSize,
                   char* name, uint_size nameSize, char* ext, uint_size extSize);

/// The reverse, adding "/" and "." where they are missing. Any part may be null; the drive is ignored.
bool std_makepath(char* out, uint_size size, const char* drive, const char* dir, const char* name,
                  const char* ext);

/// Joins the parts with "/", skipping null and empty ones and starting again at an absolute one.
/// Backslashes become "/". `out` may itself be the first part, but no later one.
bool JoinPath(char* out, uint_size size, uint_size count, const char* const* parts);

/// The directory that holds what `path` names, ending in "/": "a/b/c.txt" gives "a/b/", "a/b/" gives "a/",
/// "c.txt" gives "./". "a/" has no parent to show and stays; the empty path gives the empty text.
bool GetPathDirectory(const char* path, char* out, uint_size size);

/// What follows the last separator or ":". Null for null.
const char* GetFileNamePart(const char* path);

/// Whether `path` is `directory` or lies below it, by text and ignoring case. Asserts both pointers.
bool IsSubPath(const char* const directory, const char* const path);

/// Copy `src` with the separators turned; `dest` needs room for it and may be `src`.
void ToForwardSlashes(char* dest, const char* src);
/// Returns the address of the terminator in `dest`.
char* ToBackslashes(char* dest, const char* src);

/// The file name with `extension` (null: none) in place of its own; a leading dot starts no extension.
/// A path without a file name comes back unchanged.
std::string GetBaseNameWithExtension(const std::string& path, const char* extension);
/// The file name followed by `suffix` (null: none). Empty for a path without a file name.
std::string GetFileNameWithSuffix(std::string path, const char* suffix);

/// `path` up to the end of its last component that ends in ".app". False when it has none.
bool GetAppBundlePath(const char* path, char* out, uint_size size);

// The running executable. False when the system does not tell, or for a null or empty buffer.

/// Ends in "/".
bool GetExecutableDirectory(uint_size size, char* out);
/// The directory that holds the application bundle. False when the executable is in none.
bool GetBundleDirectory(uint_size size, char* out);
bool GetExecutableFileName(uint_size size, char* out);
/// With all symbolic links resolved.
bool GetExecutableRealPath(uint_size size, char* resolved);

} // namespace Zorv
