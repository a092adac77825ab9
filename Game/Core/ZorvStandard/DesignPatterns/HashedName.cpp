#include "ZorvStandard/DesignPatterns/HashedName.h"

#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <cctype>

namespace Zorv {

HashedName::HashedName(const char* text) {
    for (const char c : std::string_view(OrEmpty(text)))
        mHash = mHash * 65599 + static_cast<uint32>(std::tolower(static_cast<uint8>(c)));
}

HashedNameSet::HashedNameSet(const char* name, const std::vector<std::string>& names) : mName(OrEmpty(name)) {
    for (const std::string& member : names)
        Add(member.c_str());
}

} // namespace Zorv
