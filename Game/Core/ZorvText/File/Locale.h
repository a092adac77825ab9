#pragma once

namespace Zorv {

/// Sets the process's character-type locale to the UTF-8 variant of `name`, such as "en_us", in any case.
/// Failing that it tries the bare language, then a stand-in for that language. Every attempt is logged in
/// group LOC. After a failure the locale is as it was. Call it while no other thread uses the locale.
bool SetLocale(const char* name);

} // namespace Zorv
