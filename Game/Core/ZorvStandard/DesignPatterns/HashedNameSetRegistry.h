#pragma once

#include "ZorvStandard/DesignPatterns/HashedName.h"

#include <list>
#include <map>
#include <utility>

namespace Zorv {

/// Binds two-part keys to sets of hashed names. Sets never move, so bindings, and the pointers and names
/// that are handed out, stay valid as long as the registry. One thread uses it at a time.
class HashedNameSetRegistry {
public:
    HashedNameSetRegistry() = default;
    HashedNameSetRegistry(const HashedNameSetRegistry&) = delete;
    HashedNameSetRegistry& operator=(const HashedNameSetRegistry&) = delete;

    /// The process-wide registry: made on first use, destroyed at exit.
    static HashedNameSetRegistry& GetInstance();

    void AddSet(const std::string& name, const std::vector<std::string>& names);
    /// Binds the key to the first set of that name, ignoring case. Without such a set nothing changes.
    void Bind(uint32 first, int32 second, const std::string& setName);

    // A key that is not bound gives null, false and the empty text.

    const HashedNameSet* Find(uint32 first, int32 second) const;
    bool Contains(uint32 first, int32 second, const HashedName& name) const;
    const std::string& GetSetName(uint32 first, int32 second) const;

private:
    std::list<HashedNameSet> mSets;
    std::map<std::pair<uint32, int32>, const HashedNameSet*> mBindings;
};

} // namespace Zorv
