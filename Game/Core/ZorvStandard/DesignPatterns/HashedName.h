#pragma once

#include "ZorvStandard/Types.h"

#include <set>
#include <string>
#include <vector>

namespace Zorv {

/// A name reduced to its hash, ignoring case. Names with the same hash count as the same name.
class HashedName {
public:
    /// h = h * 65599 + byte, from 0; unsigned, folded by the C library's locale. On ASCII text it agrees
    /// with HashNoCase. Null counts as empty.
    HashedName(const char* text);

    uint32 GetHash() const { return mHash; }
    bool operator==(const HashedName&) const = default;
    bool operator<(const HashedName& other) const { return mHash < other.mHash; }
    bool operator>(const HashedName& other) const { return mHash > other.mHash; }

private:
    uint32 mHash = 0;
};

/// A set of hashed names that has a name of its own.
class HashedNameSet {
public:
    HashedNameSet(const char* name, const std::vector<std::string>& names);

    const std::string& GetName() const { return mName; }
    void Add(const HashedName& name) { mNames.insert(name); }
    bool Contains(const HashedName& name) const { return mNames.contains(name); }

private:
    std::string mName;
    std::set<HashedName> mNames;
};

} // namespace Zorv
