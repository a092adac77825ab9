/*
 * Takes paths apart, joins and rewrites them as text, and derives the folders of the running
 * program from its executable's path. The helpers return views into the caller's text, so that
 * text must outlive them. Results for a caller's buffer go through CopyWhole, whose answer on
 * whether the text fitted becomes part of the return value. The functions for the executable and
 * its bundle build on one another and stop at the first that fails.
 */
#include "ZorvStandard/SystemHooks/PathFunctions.h"

#include "ZorvPlatform/ProcessTable.h"
#include "ZorvStandard/SystemHooks/Assert.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <algorithm>

namespace Zorv {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

std::string_view FileNameOf(std::string_view path) {
    // kNone + 1 is 0: a path without a separator is all name.
    return path.substr(path.find_last_of(kPathSeparators) + 1);
}

// Gives "a" for "a/b.txt", "a/b" for "a/b/", "/" for "/b" and "." for a bare name, so the result
// is never empty.
std::string_view DirectoryOf(std::string_view path) {
    const std::size_t separator = path.find_last_of(kPathSeparators);
    if (separator == kNone)
        return ".";
    return separator == 0 ? "/" : path.substr(0, separator);
}

/// Cuts after the last separator but for one that ends the text; stays whole when there is none.
std::string_view ParentOf(std::string_view directory) {
    // Without its last character, a closing separator is not found: "a/b" and "a/b/" both give
    // "a/". A backslash counts only where there is no slash.
    const std::string_view head = directory.substr(0, directory.size() - 1);
    const std::size_t slash = head.rfind('/');
    const std::size_t separator = slash != kNone ? slash : head.rfind('\\');
    return separator == kNone ? directory : directory.substr(0, separator + 1);
}

// Returns the position of the terminator, where a caller can go on writing. `dest` needs room for
// the whole text and its terminator, and may be `src` itself, as each character is read before its
// place is written.
char* CopyReplacing(char* dest, const char* src, char from, char to) {
    for (; *src; ++src)
        *dest++ = *src == from ? to : *src;
    *dest = '\0';
    return dest;
}

} // namespace

// An empty text stays empty; with a slash, joining "" and "a" would turn a relative path into an
// absolute one.
std::string WithTrailingSlash(std::string_view directory) {
    std::string text(directory);
    if (!text.empty() && text.back() != '/')
        text += '/';
    return text;
}

bool std_splitpath(const char* path, char* drive, uint_size driveSize, char* dir, uint_size dirSize,
                   char* name, uint_size nameSize, char* ext, uint_size extSize) {
    if (!path || !*path)
        return false;
    const std::string_view file = FileNameOf(path);
    // Without a dot this is the end of the name, which leaves the extension empty. "a.tar.gz"
    // splits into "a.tar" and ".gz", and ".profile" is all extension.
    const std::size_t dot = std::min(file.rfind('.'), file.size());

    bool fits = true;
    // A null buffer skips its part. A part that does not fit fails the call, but the later ones
    // are still stored.
    const auto store = [&fits](char* buffer, uint_size size, std::string_view part) {
        if (buffer && !CopyWhole(buffer, size, part))
            fits = false;
    };
    CopyWhole(drive, driveSize, "");
    store(dir, dirSize, DirectoryOf(path));
    store(name, nameSize, file.substr(0, dot));
    store(ext, extSize, file.substr(dot));
    return fits;
}

// The drive is ignored. The text is complete before `out` is written, so `out` may also be one of
// the inputs. "a", "b" and "txt" give "a/b.txt".
bool std_makepath(char* out, uint_size size, const char*, const char* dir, const char* name,
                  const char* ext) {
    std::string path = WithTrailingSlash(OrEmpty(dir)) + OrEmpty(name);
    if (ext && *ext && *ext != '.')
        path += '.';
    return CopyWhole(out, size, path + OrEmpty(ext));
}

bool JoinPath(char* out, uint_size size, uint_size count, const char* const* parts) {
    std::string path;
    for (uint_size i = 0; i < count; ++i) {
        const char* part = OrEmpty(parts[i]);
        // The output buffer may serve as the first part but is refused as a later one.
        if (part == out && i > 0)
            return false;
        // A part that starts with a separator discards what came before: "a", "/b" and "c" give
        // "/b/c". Empty parts add nothing, not even a slash.
        if (IsPathSeparator(*part))
            path = part;
        else if (*part)
            path = WithTrailingSlash(path) + part;
        // Done in each pass, because WithTrailingSlash recognises only '/' and would put a second
        // separator after a closing backslash.
        std::replace(path.begin(), path.end(), '\\', '/');
    }
    return CopyWhole(out, size, path);
}

bool GetPathDirectory(const char* path, char* out, uint_size size) {
    if (!path)
        return false;
    if (!*path)
        return CopyWhole(out, size, "");
    const std::string_view file = FileNameOf(path);
    const std::string_view directory = DirectoryOf(path);
    // A path that ends in a separator or in "/." names a folder, so the answer is the folder above
    // it: "a/b/" and "a/b/." give "a/", as does "a/b.txt".
    const bool namesDirectory = file.empty() || file == ".";
    return CopyWhole(out, size, WithTrailingSlash(namesDirectory ? ParentOf(directory) : directory));
}

// Returns a pointer into `path`. A colon ends the folder part too, so "C:name" gives "name".
const char* GetFileNamePart(const char* path) {
    return path ? path + (std::string_view(path).find_last_of("/\\:") + 1) : nullptr;
}

bool IsSubPath(const char* const directory, const char* const path) {
    ZORV_ASSERT(directory && path);
    uint_size length = std_strlen(directory);
    if (length == 0)
        return *path == '\0';
    // Without its closing separator, "/" has length 0 and so contains every path that starts with
    // a separator.
    if (IsPathSeparator(directory[length - 1]))
        --length;
    // Ignores letter case. The match must end at a separator or at the end of the path: "/a/b"
    // contains "/a/b/c" but not "/a/bc". A match also proves that path[length] may be read.
    return std_strncasecmp(directory, path, length) == 0 &&
           (path[length] == '\0' || IsPathSeparator(path[length]));
}

void ToForwardSlashes(char* dest, const char* src) {
    CopyReplacing(dest, src, '\\', '/');
}

char* ToBackslashes(char* dest, const char* src) {
    return CopyReplacing(dest, src, '/', '\\');
}

// Only the last extension is replaced, and the new one brings its own dot: "a/b.txt" with ".bak"
// gives "b.bak". A name whose only dot comes first, like ".profile", is kept whole. A path that
// ends in a separator comes back unchanged.
std::string GetBaseNameWithExtension(const std::string& path, const char* extension) {
    const std::string_view file = FileNameOf(path);
    if (file.empty())
        return path;
    const std::size_t dot = file.rfind('.');
    return std::string(dot == 0 ? file : file.substr(0, dot)) + OrEmpty(extension);
}

// Drops the folder and puts the suffix after the extension: "a/b.txt" with "_1" gives "b.txt_1".
// Without a file name the result is empty, with no suffix.
std::string GetFileNameWithSuffix(std::string path, const char* suffix) {
    path.erase(0, path.size() - FileNameOf(path).size());
    return path.empty() ? path : path + OrEmpty(suffix);
}

bool GetAppBundlePath(const char* path, char* out, uint_size size) {
    constexpr std::string_view kBundleEnd = ".app/";
    // The added slash lets a path that ends in ".app" match as well. The search from the end finds
    // the innermost bundle: "/X/A.app/Contents" gives "/X/A.app".
    const std::string text = std::string(OrEmpty(path)) + '/';
    const std::size_t position = text.rfind(kBundleEnd);
    const std::size_t length = position == kNone ? 0 : position + kBundleEnd.size() - 1;
    // The copy comes first, so `out` is given an empty text when there is no bundle.
    return CopyWhole(out, size, text.substr(0, length)) && length > 0;
}

bool GetExecutableDirectory(uint_size size, char* out) {
    char path[kMaxPath];
    return GetExecutableRealPath(sizeof path, path) && GetPathDirectory(path, out, size);
}

// Gives the folder that holds the bundle, not the bundle: from "/X/A.app", GetPathDirectory takes
// "/X/".
bool GetBundleDirectory(uint_size size, char* out) {
    char directory[kMaxPath];
    char bundle[kMaxPath];
    return GetExecutableDirectory(sizeof directory, directory) &&
           GetAppBundlePath(directory, bundle, sizeof bundle) && GetPathDirectory(bundle, out, size);
}

bool GetExecutableFileName(uint_size size, char* out) {
    // Kept in a local because FileNameOf returns a view into it.
    const std::string path = Platform::OwnExecutablePath();
    return CopyWhole(out, size, FileNameOf(path)) && !path.empty();
}

bool GetExecutableRealPath(uint_size size, char* resolved) {
    const std::string path = Platform::OwnExecutablePath();
    return CopyWhole(resolved, size, path) && !path.empty();
}

} // namespace Zorv
