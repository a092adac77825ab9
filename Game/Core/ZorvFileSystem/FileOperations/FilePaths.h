#pragma once

#include "ZorvStandard/Types.h"

#include <string>
#include <vector>

// Paths of the data-access layer. Both "/" and "\" separate, and a null path counts as the empty one.

namespace Zorv::File {

/// Splits "a/b/c.tar.gz" into "a/b/", "c.tar" and "gz". A ":" ends the directory too: "C:f" has "C:/".
/// `ext` is left as it was when the file name has no dot.
void SplitPath(const char* path, std::string& dir, std::string& name, std::string& ext);
/// The reverse for the file name: the dot is written only before an extension.
std::string JoinExtension(const std::string& name, const std::string& ext);
/// Replaces `out` with the texts between the separators, leaving out empty ones.
void SplitPathElements(const char* path, std::vector<std::string>& out);

/// Turns every run of separators into one "/", but keeps a leading pair.
void NormalizeSeparators(std::string& path);

/// `path` as seen from the directory `base`, by text alone: its leading "./" and "../" are resolved, and the
/// rest is appended. A path with a drive only has its separators normalised.
void CanonicalizePath(const char* path, const char* base, std::string& out);

/// The size that the absolute path without links needs, terminator included, or 0 when there is no such
/// file. `out` is written only when the path fits.
uint_size GetRealPath(const char* path, char* out, uint_size size);

/// Milliseconds since 1970. `ms` is left as it was on failure.
bool GetFileCreationTimeMs(const char* path, uint64& ms);
bool GetFileModificationTimeMs(const char* path, uint64& ms);

// `out` becomes the first candidate that a provider has, or else `path`.

/// The candidate is `path` with another extension, which brings its own dot.
void ResolveFileWithExtension(std::string& out, const char* path, const char* newExtension);
/// The candidates are the file in `subfolder` of its directory; there with each of the extensions in
/// `alternatives`, which ";" separates; and in `subfolder` alone.
void ResolveFileInSubfolder(std::string& out, const char* path, const char* subfolder,
                            const std::string& alternatives);

} // namespace Zorv::File
