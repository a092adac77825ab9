#pragma once

#include "ZorvStandard/SystemHooks/HashFunctions.h"

#include <string>

namespace Zorv {

/// A text that carries its case-insensitive hash.
class HashedString {
public:
    HashedString(const std::string& text) : mText(text), mHash(Hash(text.c_str())) {}
    // Copied, never moved: a move would leave a hash without its text.
    HashedString(const HashedString&) = default;
    HashedString& operator=(const HashedString&) = default;

    HashedString& operator=(const std::string& text) {
        mText = text;
        mHash = Hash(mText.c_str());
        return *this;
    }

    static uint32 Hash(const char* text) { return ELFHashNoCase(text); }

    const std::string& GetText() const { return mText; }
    uint32 GetHash() const { return mHash; }

private:
    std::string mText; ///< First, so that a copy that runs out of memory leaves the old hash too.
    uint32 mHash;
};

} // namespace Zorv
