/*
 * Descends the property list in steps: the top-level array, the section in it that holds the
 * display data type string, that section's "_items" array, and the first dictionary there.
 * ParseDisplayProfile gives nullopt when one of these is missing. A missing text inside the
 * adapter only leaves its own field empty.
 */
#include "ZorvDiagnostics/DisplayProfile.h"

#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <algorithm>
#include <sstream>

namespace Zorv {
namespace {

using boost::property_tree::ptree;

/// A dictionary is a row of <key> elements, each followed by its value. Null when the key is missing or its
/// value is of another type.
const ptree* FindValue(const ptree& dictionary, const char* key, const char* type) {
    // Each element is tested together with its right neighbour, so a key element "_items" followed
    // by an array matches at the key, and std::next gives the array. A key whose value has another
    // type does not end the search.
    const auto found = std::adjacent_find(dictionary.begin(), dictionary.end(), [&](auto& name, auto& value) {
        return name.first == "key" && name.second.data() == key && value.first == type;
    });
    return found == dictionary.end() ? nullptr : &std::next(found)->second;
}

std::string FindText(const ptree& dictionary, const char* key) {
    char text[1024] = {};
    if (const ptree* value = FindValue(dictionary, key, "string"))
        std_strncpy_utf8(text, sizeof text, value->data().c_str(), TRUNCATE);
    return text;
}

bool IsDisplaySection(const ptree::value_type& section) {
    return section.first == "dict" &&
           std::any_of(section.second.begin(), section.second.end(), [](auto& value) {
               return value.first == "string" && value.second.data() == "SPDisplaysDataType";
           });
}

} // namespace

std::optional<DisplayAdapter> ParseDisplayProfile(const std::string& propertyList) {
    ptree document;
    try {
        std::istringstream stream(propertyList);
        // Comments would otherwise become nodes of their own and could part a key from its value.
        read_xml(stream, document, boost::property_tree::xml_parser::no_comments);
    } catch (const boost::property_tree::ptree_error&) {
        return std::nullopt;
    }

    const auto sections = document.get_child_optional("plist.array");
    if (!sections)
        return std::nullopt;
    const auto section = std::find_if(sections->begin(), sections->end(), IsDisplaySection);
    const ptree* items = section == sections->end() ? nullptr : FindValue(section->second, "_items", "array");
    // front may be called only once the list is known not to be empty.
    if (!items || items->empty() || items->front().first != "dict")
        return std::nullopt;

    const ptree& adapter = items->front().second;
    return DisplayAdapter{FindText(adapter, "sppci_model"), FindText(adapter, "spdisplays_vram"),
                          FindText(adapter, "spdisplays_efi-version")};
}

} // namespace Zorv
