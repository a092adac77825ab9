#include "ZorvStandard/DesignPatterns/NamedSwitchRegistry.h"

#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <map>
#include <set>
#include <utility>

namespace Zorv {
namespace {

struct NamedSwitch {
    bool value = false;
    std::set<bool*> watchers;
};

using NamedSwitchRegistry = std::map<std::string, NamedSwitch, std::less<>>;

// A plain pointer, so that exit handlers can still use and destroy the table.
NamedSwitchRegistry* gRegistry = nullptr;

} // namespace

void CreateNamedSwitchRegistry() {
    delete std::exchange(gRegistry, new NamedSwitchRegistry);
}

void DestroyNamedSwitchRegistry() {
    delete std::exchange(gRegistry, nullptr);
}

bool GetNamedSwitch(const char* name, bool* changed) {
    if (!gRegistry)
        return false;
    if (!changed) {
        const auto found = gRegistry->find(OrEmpty(name));
        return found != gRegistry->end() && found->second.value;
    }
    NamedSwitch& entry = (*gRegistry)[OrEmpty(name)];
    entry.watchers.insert(changed);
    *changed = false;
    return entry.value;
}

bool SetNamedSwitch(const char* name, bool value) {
    if (!gRegistry)
        return false;
    NamedSwitch& entry = (*gRegistry)[OrEmpty(name)];
    entry.value = value;
    for (bool* changed : entry.watchers)
        *changed = true;
    return true;
}

} // namespace Zorv
