#include "ZorvFileSystem/FileOperations/FilePaths.h"

#include "ZorvFileSystem/FileOperations/FileManagement.h"
#include "ZorvFileSystem/InstallLayout.h"
#include "ZorvPlatform/FileTimes.h"
#include "ZorvStandard/SystemHooks/MemoryFunctions.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"
#include "ZorvText/Strings/Tokenize.h"

#include <algorithm>

namespace Zorv::File {
namespace {

struct PathParts {
    explicit PathParts(const char* path) { SplitPath(path, dir, name, ext); }

    std::string dir;
    std::string name;
    std::string ext;
};

void RemoveLastDirectory(std::string& directory) {
    if (directory.size() < 2)
        return;
    if (const std::size_t slash = directory.rfind('/', directory.size() - 2); slash != std::string::npos)
        directory.resize(slash + 1);
}

bool GetFileTimeMs(const char* path, timespec Platform::FileTimes::*which, uint64& ms) {
    const std::optional<Platform::FileTimes> times = Platform::GetFileTimes(path);
    if (!times)
        return false;
    const timespec& time = (*times).*which;
    ms = static_cast<uint64>(time.tv_sec) * 1000 + time.tv_nsec / 1'000'000;
    return true;
}

std::string FirstExisting(const std::vector<std::string>& candidates, const char* fallback) {
    const auto found = std::ranges::find_if(
        candidates, [](const std::string& path) { return Access(path.c_str(), kAccessExists) == 0; });
    return found != candidates.end() ? *found : OrEmpty(fallback);
}

} // namespace

void SplitPath(const char* path, std::string& dir, std::string& name, std::string& ext) {
    // A copy, because `path` may point into an output.
    const std::string text = OrEmpty(path);
    const std::size_t start = GetFileNamePart(text.c_str()) - text.c_str();
    dir.assign(text, 0, start);
    if (dir.ends_with(':'))
        dir += '/';

    const std::string_view file = std::string_view(text).substr(start);
    const std::size_t dot = file.rfind('.');
    name = file.substr(0, dot);
    if (dot != std::string_view::npos)
        ext = file.substr(dot + 1);
}

std::string JoinExtension(const std::string& name, const std::string& ext) {
    return ext.empty() ? name : name + '.' + ext;
}

void SplitPathElements(const char* path, std::vector<std::string>& out) {
    Tokenize(OrEmpty(path), kPathSeparators, out, true);
}

void NormalizeSeparators(std::string& path) {
    path.resize(NormalizePath(path.c_str(), path.data(), false));
}

void CanonicalizePath(const char* path, const char* base, std::string& out) {
    PathParts parts(path);
    if (parts.dir.find(':') != std::string::npos) {
        out = path;
        NormalizeSeparators(out);
        return;
    }

    out = WithTrailingSlash(OrEmpty(base));
    NormalizeSeparators(out);
    NormalizeSeparators(parts.dir);

    std::string_view rest = parts.dir;
    while (rest.starts_with("./") || rest.starts_with("../")) {
        if (rest[1] == '.')
            RemoveLastDirectory(out);
        rest.remove_prefix(rest.find('/') + 1);
    }
    out += rest;
    out += JoinExtension(parts.name, parts.ext);
}

uint_size GetRealPath(const char* path, char* out, uint_size size) {
    const std::unique_ptr<char, decltype(&SystemFree)> resolved(std_realpath(OrEmpty(path), nullptr),
                                                                SystemFree);
    if (!resolved)
        return 0;
    const uint_size needed = std_strlen(resolved.get()) + 1;
    if (out && needed <= size)
        std_strlcpy(out, size, resolved.get());
    return needed;
}

bool GetFileCreationTimeMs(const char* path, uint64& ms) {
    return GetFileTimeMs(path, &Platform::FileTimes::created, ms);
}

bool GetFileModificationTimeMs(const char* path, uint64& ms) {
    return GetFileTimeMs(path, &Platform::FileTimes::modified, ms);
}

void ResolveFileWithExtension(std::string& out, const char* path, const char* newExtension) {
    const PathParts parts(path);
    out = FirstExisting({parts.dir + parts.name + OrEmpty(newExtension)}, path);
}

void ResolveFileInSubfolder(std::string& out, const char* path, const char* subfolder,
                            const std::string& alternatives) {
    const PathParts parts(path);
    const std::string stem = std::string(OrEmpty(subfolder)) + '/' + parts.name;
    std::vector<std::string> candidates = {parts.dir + JoinExtension(stem, parts.ext)};
    if (!alternatives.empty()) {
        for (const std::string& extension : SplitString(alternatives, ";"))
            candidates.push_back(parts.dir + JoinExtension(stem, extension));
    }
    candidates.push_back(JoinExtension(stem, parts.ext));
    out = FirstExisting(candidates, path);
}

} // namespace Zorv::File
