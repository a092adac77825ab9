/*
 * Works out which kind of install the process runs in and derives its standard folders from that.
 * Weighted marker tables are scored against the working directory, the best layout decides how the
 * base directory is cut, and the result is kept in one Install object. The folder functions append
 * to that base, create the folder and, except for the log root, check that it can be written to.
 */
#include "ZorvFileSystem/InstallLayout.h"

#include "ZorvStandard/DesignPatterns/Immortal.h"
#include "ZorvStandard/SystemHooks/FileFunctions.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"
#include "ZorvText/Strings/CaseFolding.h"

#include <span>

namespace Zorv {
namespace {

struct Marker {
    enum Kind { kSubstring, kLowerCaseSubstring, kDirectory, kFile };

    // For kLowerCaseSubstring the name must be in lower case, because only the directory is folded
    // before the search.
    Kind kind;
    const char* name;
    int weight;
    /// A directory without which the marker does not count.
    const char* gate = nullptr;
};

constexpr Marker kPatchDeploymentMarkers[] = {
    {Marker::kLowerCaseSubstring, "/wenz", 3},   {Marker::kLowerCaseSubstring, "/releases/", 1},
    {Marker::kLowerCaseSubstring, "/deploy", 1}, {Marker::kDirectory, "PatchData", 2},
    {Marker::kFile, "../release.manifest", 2},   {Marker::kFile, "../package.manifest", 2},
};

// The zip files count only beside the gate directory: GameData.zip alone scores 0, but with the
// gate present the two give 1 + 2 = 3.
constexpr Marker kPartnerMarkers[] = {
    {Marker::kFile, "../PartnerLauncher", 3},
    {Marker::kDirectory, "../PartnerClient", 1},
    {Marker::kDirectory, "../PartnerGame", 1},
    {Marker::kFile, "GameData.zip", 2, "../PartnerGame"},
    {Marker::kFile, "LocaleData.zip", 2, "../PartnerGame"},
    {Marker::kDirectory, "../PartnerServices", 2},
    {Marker::kFile, "../libPartnerServices.so", 2},
};

constexpr Marker kDeveloperTreeMarkers[] = {
    {Marker::kSubstring, "/ZorvDev", 3},
    {Marker::kDirectory, "SourceCode", 1},
    {Marker::kDirectory, "SourceAssets", 2},
    {Marker::kDirectory, "BuildOutput", 1},
    {Marker::kDirectory, "DesignDocs", 1},
    {Marker::kDirectory, "DevTools", 1},
    {Marker::kFile, "DevTools/AssetBuilder", 1, "DevTools"},
    {Marker::kDirectory, "DevTools/Exporters", 1, "DevTools"},
};

bool IsPresent(const Marker& marker, const std::string& directory) {
    // Names are relative to the examined directory, so "../" looks at its siblings.
    const auto pathOf = [&](const char* name) { return directory + '/' + name; };
    if (marker.gate && !IsDirectory(pathOf(marker.gate).c_str()))
        return false;
    switch (marker.kind) {
    case Marker::kSubstring:
        return directory.find(marker.name) != std::string::npos;
    case Marker::kLowerCaseSubstring:
        return ToLowerCopy(directory).find(marker.name) != std::string::npos;
    case Marker::kDirectory:
        return IsDirectory(pathOf(marker.name).c_str());
    case Marker::kFile:
        return IsFile(pathOf(marker.name).c_str());
    }
    return false;
}

int Score(std::span<const Marker> markers, const std::string& directory) {
    int score = 0;
    for (const Marker& marker : markers)
        score += IsPresent(marker, directory) ? marker.weight : 0;
    return score;
}

struct Install {
    Install() {
        // Without a working directory there is no base; the empty text must not turn into the root.
        char directory[kMaxPath];
        hasBase = std_getcwd(sizeof directory, directory);
        if (hasBase) {
            layout = DetectInstallLayout(directory);
            base = BaseDirectoryOf(directory, layout);
        }
    }

    // An empty base does not mean failure, since "/WENZ/bin" in a patch deployment is cut to empty
    // text. This flag tells the two apart.
    bool hasBase = false;
    InstallLayout layout = InstallLayout::Unknown;
    std::string base;
};

const Install& GetInstall() {
    // Threads that race here wait for a single construction. DetectInstallLayout and
    // BaseDirectoryOf run during it, so they must not call back into GetInstall.
    static Immortal<Install> install;
    return *install;
}

/// Empty without a base.
std::string MakeStandardFolder(const std::string& pathBelowBase) {
    if (!GetInstall().hasBase)
        return {};
    std::string path = GetInstall().base + pathBelowBase;
    // The result is ignored, as the folder usually exists already; callers that need to write test
    // the path afterwards.
    std_mkdir(path.c_str());
    return path;
}

std::string IfWritable(const std::string& path, const char* otherwise) {
    return std_access(path.c_str(), kAccessWrite) ? path : otherwise;
}

} // namespace

InstallLayout DetectInstallLayout(const std::string& directory) {
    const int patch = Score(kPatchDeploymentMarkers, directory);
    const int partner = Score(kPartnerMarkers, directory);
    const int developer = Score(kDeveloperTreeMarkers, directory);
    // Each test is strict against both rivals, so scores of 3, 3 and 1 give Unknown, and so do
    // three zeros.
    if (patch > std::max(partner, developer))
        return InstallLayout::PatchDeployment;
    if (partner > std::max(patch, developer))
        return InstallLayout::Partner;
    return developer > std::max(patch, partner) ? InstallLayout::DeveloperTree : InstallLayout::Unknown;
}

std::string BaseDirectoryOf(const std::string& directory, InstallLayout layout) {
    std::string base = directory;
    if (layout != InstallLayout::PatchDeployment)
        return base;
    // Normalizing in place works because the text never grows; the resize then drops what is left
    // over.
    base.resize(NormalizePath(base.c_str(), base.data(), false));

    constexpr std::string_view kPatchTree = "/WENZ";
    // The last match counts, and it must be a whole path element: "/srv/WENZ/bin" becomes "/srv",
    // while "/srv/WENZ2" stays as it is.
    if (const std::size_t position = base.rfind(kPatchTree); position != std::string::npos) {
        const std::size_t end = position + kPatchTree.size();
        if (end == base.size() || base[end] == '/')
            base.resize(position);
    }
    return base;
}

InstallLayout GetInstallLayout() {
    return GetInstall().layout;
}

std::string GetBaseDirectory() {
    return GetInstall().base;
}

std::string GetLogRootDirectory() {
    return MakeStandardFolder("/Logs/");
}

std::string GetLogDirectory(const char* logType) {
    // The root is made first, so that the parent exists when the folder for the type is created
    // below it.
    const std::string root = GetLogRootDirectory();
    if (logType && *logType)
        return IfWritable(MakeStandardFolder(StringPrintf("/Logs/%s/", logType)), "");
    std::puts("Error: Invalid log type!\n");
    return IfWritable(root, "");
}

std::string GetConfigDirectory() {
    // This path is relative, so it follows the current working directory and not the stored base.
    constexpr const char* kFallback = "DATA/CFG/";
    return GetInstallLayout() == InstallLayout::DeveloperTree
               ? kFallback
               : IfWritable(MakeStandardFolder("/Config/"), kFallback);
}

std::string GetScreenshotDirectory() {
    return IfWritable(MakeStandardFolder("/Screenshots/"), "");
}

uint_size NormalizePath(const char* in, char* out, bool dropTrailingSeparator) {
    if (!in || !out)
        return 0;
    uint_size length = 0;
    for (uint_size i = 0; in[i]; ++i) {
        const char c = IsPathSeparator(in[i]) ? '/' : in[i];
        // The first two characters are copied unconditionally, which keeps a leading pair and
        // ensures that out[length - 1] exists afterwards. "//srv///a" becomes "//srv/a", and
        // "a//b" becomes "a/b". As length never exceeds i, writing into the input does not
        // overtake the reading.
        if (i < 2 || c != '/' || out[length - 1] != '/')
            out[length++] = c;
    }
    // A lone "/" becomes empty here and returns 0.
    if (dropTrailingSeparator && length > 0 && out[length - 1] == '/')
        --length;
    out[length] = '\0';
    return length;
}

} // namespace Zorv
