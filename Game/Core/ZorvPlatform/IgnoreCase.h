#pragma once

#include <string>

// Names of files and locales, found whatever their ASCII case, also on systems that tell cases apart.

namespace Zorv::Platform {

/// `path` as the disk spells it. Each component becomes the entry of that very name or, failing that, the
/// first in byte order that differs only in case. From the first component that matches nothing, the
/// caller's spelling stays, so the result is also where a new file belongs.
std::string MatchPathCase(std::string path);

/// Sets the process's character-type locale: "en_us.UTF-8" finds "en_US.UTF-8". False when there is none.
bool SetCharacterLocale(const std::string& name);

} // namespace Zorv::Platform
