#pragma once

#include <string>

// The names of config files. These functions belong to the one thread at a time that uses config files.

namespace Zorv {

/// Appended to a text file's path, this names its compiled cache.
inline constexpr char kCompiledConfigSuffix[] = "bin";

/// Lower-cases ASCII and turns every run of separators into one "/", but keeps a leading pair.
void NormalizeConfigPath(std::string& path);

/// Only the first call counts, and only the first five characters of its code.
void SetConfigLocale(const char* code);
bool IsConfigLocaleSet();
/// Null while none is set.
const char* GetConfigLocale();

/// "cfg/Game_fr.cfg" for "cfg/Game.cfg", if a provider has that variant or its cache; else `path`. `ext` is
/// the path's extension, with or without its dot.
std::string FindLocalizedConfigPath(const char* path, const char* ext);
/// The same as `path` itself or, cut at 511 characters, in a buffer that the next call overwrites.
const char* GetLocalizedConfigPath(const char* path, const char* ext);

} // namespace Zorv
