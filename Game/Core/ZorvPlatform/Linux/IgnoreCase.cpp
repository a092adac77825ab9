#include "ZorvPlatform/IgnoreCase.h"

#include "ZorvPlatform/Ascii.h"

#include <algorithm>
#include <clocale>
#include <memory>
#include <string_view>

#include <dirent.h>
#include <sys/stat.h>

namespace Zorv::Platform {
namespace {

bool Exists(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

/// Empty when the directory has no such entry or cannot be listed.
std::string FindEntry(const std::string& directory, std::string_view name) {
    std::string best;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(directory.c_str()), closedir);
    while (const dirent* entry = listing ? readdir(listing.get()) : nullptr) {
        const std::string_view candidate = entry->d_name;
        if (std::ranges::equal(candidate, name, {}, AsciiToLower, AsciiToLower) &&
            (best.empty() || candidate < best))
            best = candidate;
    }
    return best;
}

} // namespace

std::string MatchPathCase(std::string path) {
    if (Exists(path))
        return path;
    for (std::size_t begin = 0, end = 0; begin < path.size(); begin = end + 1) {
        end = std::min(path.find('/', begin), path.size());
        if (end == begin || Exists(path.substr(0, end)))
            continue;
        const std::string entry = FindEntry(begin > 0 ? path.substr(0, begin) : ".",
                                            std::string_view(path).substr(begin, end - begin));
        if (entry.empty())
            break;
        path.replace(begin, entry.size(), entry);
    }
    return path;
}

bool SetCharacterLocale(const std::string& name) {
    if (std::setlocale(LC_CTYPE, name.c_str()))
        return true;

    // Installed locales are spelled language_TERRITORY.codeset, apart from "C". The codeset's case is free.
    std::string usual = name;
    const auto codeset = std::ranges::find(usual, '.');
    const auto territory = std::find(usual.begin(), codeset, '_');
    std::transform(usual.begin(), territory, usual.begin(),
                   territory - usual.begin() == 1 ? AsciiToUpper : AsciiToLower);
    std::transform(territory, codeset, territory, AsciiToUpper);
    return usual != name && std::setlocale(LC_CTYPE, usual.c_str());
}

} // namespace Zorv::Platform
