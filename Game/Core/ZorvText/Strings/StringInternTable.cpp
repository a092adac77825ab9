/*
 * Looks a text up by its content and, when it is new, stores a heap copy whose address serves as
 * both the map's key and the result.
 */
#include "ZorvText/Strings/StringInternTable.h"

#include "ZorvStandard/SystemHooks/HashFunctions.h"
#include "ZorvStandard/SystemHooks/MemoryFunctions.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

namespace Zorv {

const char* StringInternTable::Intern(const char* text) {
    text = OrEmpty(text);
    if (const auto found = mCopies.find(text); found != mCopies.end())
        return found->first;

    const uint_size size = std_strlen(text) + 1;
    auto copy = std::make_unique_for_overwrite<char[]>(size);
    std_memcpy(copy.get(), size, text, size);
    // Taken before the move empties `copy`. Neither the move nor a later rehash relocates the
    // characters, so the address stays good.
    const char* interned = copy.get();
    mCopies.emplace(interned, std::move(copy));
    return interned;
}

std::size_t StringInternTable::Hash::operator()(const char* text) const {
    return FNV1aHashString(text, kFNVOffsetBasis);
}

bool StringInternTable::Equal::operator()(const char* a, const char* b) const {
    return std_strcmp(a, b) == 0;
}

} // namespace Zorv
