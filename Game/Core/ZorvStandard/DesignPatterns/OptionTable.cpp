#include "ZorvStandard/DesignPatterns/OptionTable.h"

#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <algorithm>

namespace Zorv {
namespace {

std::string Lowered(std::string text) {
    std_strlwr(text.data(), static_cast<uint_size>(text.size()));
    return text;
}

} // namespace

bool OptionTable::Parse(const std::string& text) {
    mOptions.clear();
    bool isWellFormed = true;
    for (const std::string& piece : SplitString(text, ",")) {
        const std::vector<std::string> parts = SplitString(piece, ":");
        if (parts.size() <= 2)
            Set(parts.front(), parts.back());
        else
            isWellFormed = false;
    }
    return isWellFormed;
}

void OptionTable::Set(std::string key, std::string value) {
    mOptions.try_emplace(Lowered(std::move(key)), Lowered(std::move(value)));
}

std::string OptionTable::Get(std::string key) const {
    const auto found = mOptions.find(Lowered(std::move(key)));
    return found != mOptions.end() ? found->second : std::string();
}

bool OptionTable::HasAny(const std::vector<std::string>& keys) const {
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& key) { return Has(key); });
}

bool OptionTable::HasAll(const std::vector<std::string>& keys) const {
    return std::all_of(keys.begin(), keys.end(), [&](const std::string& key) { return Has(key); });
}

bool OptionTable::Contains(const OptionTable& other) const {
    return std::all_of(other.mOptions.begin(), other.mOptions.end(), [&](const auto& option) {
        const auto found = mOptions.find(option.first);
        return found != mOptions.end() && found->second == option.second;
    });
}

bool OptionTable::Has(const std::string& key) const {
    return mOptions.contains(Lowered(key));
}

} // namespace Zorv
