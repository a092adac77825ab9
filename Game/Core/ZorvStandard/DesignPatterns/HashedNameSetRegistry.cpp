#include "ZorvStandard/DesignPatterns/HashedNameSetRegistry.h"

#include "ZorvStandard/DesignPatterns/Immortal.h"

#include <algorithm>

namespace Zorv {

HashedNameSetRegistry& HashedNameSetRegistry::GetInstance() {
    static HashedNameSetRegistry instance;
    return instance;
}

void HashedNameSetRegistry::AddSet(const std::string& name, const std::vector<std::string>& names) {
    mSets.emplace_back(name.c_str(), names);
}

void HashedNameSetRegistry::Bind(uint32 first, int32 second, const std::string& setName) {
    const HashedName wanted(setName.c_str());
    const auto found = std::find_if(mSets.begin(), mSets.end(), [&](const HashedNameSet& set) {
        return HashedName(set.GetName().c_str()) == wanted;
    });
    if (found != mSets.end())
        mBindings[{first, second}] = &*found;
}

const HashedNameSet* HashedNameSetRegistry::Find(uint32 first, int32 second) const {
    const auto found = mBindings.find({first, second});
    return found != mBindings.end() ? found->second : nullptr;
}

bool HashedNameSetRegistry::Contains(uint32 first, int32 second, const HashedName& name) const {
    const HashedNameSet* set = Find(first, second);
    return set && set->Contains(name);
}

const std::string& HashedNameSetRegistry::GetSetName(uint32 first, int32 second) const {
    static Immortal<std::string> noName;
    const HashedNameSet* set = Find(first, second);
    return set ? set->GetName() : *noName;
}

} // namespace Zorv
