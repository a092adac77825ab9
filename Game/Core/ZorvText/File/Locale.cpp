#include "ZorvText/File/Locale.h"

#include "ZorvLogging/Logger.h"
#include "ZorvPlatform/IgnoreCase.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <clocale>

namespace Zorv {
namespace {

const LogGroupMask gLogGroupLOC = Logger::RegisterGroup("LOC");

struct StandIn {
    const char* language;
    const char* locale;
};

constexpr StandIn kStandIns[] = {{"es", "es_es"}, {"en", "en_us"}, {"id", "en_us"}, {"th", "en_us"},
                                 {"vn", "en_us"}, {"vi", "en_us"}, {"zh", "zh_tw"}};

std::string LanguageOf(const std::string& name) {
    // Without a separator find_first_of gives npos, and substr returns the whole name.
    return name.substr(0, name.find_first_of("_-."));
}

bool TryLocale(const std::string& name) {
    const std::string wanted = name + ".UTF-8";
    // Copied before the change, since a later setlocale may overwrite the string it returned.
    const std::string previous = OrEmpty(std::setlocale(LC_CTYPE, nullptr));
    if (!Platform::SetCharacterLocale(wanted)) {
        Log(kLogWarn, gLogGroupLOC | kLogGroupDBG, "Failed to set the locale to \"%s\".", wanted.c_str());
        return false;
    }
    const LogGroupMask groups = gLogGroupLOC | kLogGroupGEN;
    if (previous.empty())
        Log(kLogOkay, groups, "Locale changed to \"%s\".", wanted.c_str());
    else
        Log(kLogOkay, groups, "Locale changed from \"%s\" to \"%s\".", previous.c_str(), wanted.c_str());
    return true;
}

bool TryLocaleThenLanguage(const std::string& name) {
    const std::string language = LanguageOf(name);
    return TryLocale(name) || (language != name && TryLocale(language));
}

} // namespace

bool SetLocale(const char* name) {
    if (TryLocaleThenLanguage(OrEmpty(name)))
        return true;
    const std::string language = LanguageOf(OrEmpty(name));
    for (const StandIn& standIn : kStandIns) {
        if (std_stricmp(standIn.language, language.c_str()) == 0)
            return TryLocaleThenLanguage(standIn.locale);
    }
    return false;
}

} // namespace Zorv
