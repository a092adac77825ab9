#pragma once

#include "ZorvStandard/SystemHooks/HashFunctions.h"

#include <string>
#include <vector>

namespace Zorv {

/// Options such as "mode:Fast,verbose". Keys and values are lower-cased by the C library's locale before
/// they are stored or looked up. One thread uses a table at a time.
class OptionTable {
public:
    /// Replaces the contents. A key without a value is its own value. A piece with several colons is
    /// skipped and makes the result false; the other pieces are stored all the same.
    bool Parse(const std::string& text);

    /// A key that is already present keeps its value.
    void Set(std::string key, std::string value);
    /// Empty for an absent key.
    std::string Get(std::string key) const;

    bool HasAny(const std::vector<std::string>& keys) const;
    bool HasAll(const std::vector<std::string>& keys) const;
    bool Matches(const std::vector<std::string>& required, const std::vector<std::string>& excluded) const {
        return !HasAny(excluded) && HasAll(required);
    }
    /// Whether every option of `other` is here with the same value.
    bool Contains(const OptionTable& other) const;

private:
    bool Has(const std::string& key) const;

    StringHashMap mOptions;
};

} // namespace Zorv
