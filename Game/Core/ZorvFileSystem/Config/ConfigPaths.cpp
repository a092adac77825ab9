/*
 * Puts config paths into one spelling and finds the variant of a file for the config locale. The
 * locale is process-wide state that the first SetConfigLocale with a code fixes; until then
 * FindLocalizedConfigPath hands back the path without looking at any file.
 */
#include "ZorvFileSystem/Config/ConfigPaths.h"

#include "ZorvFileSystem/Config/ConfigStorage.h"
#include "ZorvFileSystem/FileOperations/FilePaths.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <algorithm>

namespace Zorv {
namespace {

bool gIsLocaleSet = false;
char gLocale[6];

} // namespace

void NormalizeConfigPath(std::string& path) {
    std::ranges::transform(path, path.begin(), AsciiToLower);
    File::NormalizeSeparators(path);
}

void SetConfigLocale(const char* code) {
    if (gIsLocaleSet || !code)
        return;
    std_strlcpy(gLocale, sizeof gLocale, code);
    gIsLocaleSet = true;
}

bool IsConfigLocaleSet() {
    return gIsLocaleSet;
}

const char* GetConfigLocale() {
    return gIsLocaleSet ? gLocale : nullptr;
}

std::string FindLocalizedConfigPath(const char* path, const char* ext) {
    if (!ext || !*ext || !gIsLocaleSet)
        return path;
    std::string variant = path;
    // Counts the dot whether or not `ext` has it: "cfg" and ".cfg" both give 4, so the 12
    // characters of "cfg/Game.cfg" take "_fr" at position 8.
    const std::size_t ending = std_strlen(ext) + (*ext == '.' ? 0 : 1);
    if (ending > variant.size())
        return path;
    variant.insert(variant.size() - ending, std::string("_") + gLocale);
    return ConfigStorage::Exists(variant) || ConfigStorage::Exists(variant + kCompiledConfigSuffix) ? variant
                                                                                                    : path;
}

const char* GetLocalizedConfigPath(const char* path, const char* ext) {
    static char buffer[512];
    const std::string variant = FindLocalizedConfigPath(OrEmpty(path), ext);
    // Without a variant the caller's own pointer comes back, so the buffer keeps its earlier text.
    return variant == OrEmpty(path) ? path : std_strlcpy(buffer, sizeof buffer, variant.c_str());
}

} // namespace Zorv
