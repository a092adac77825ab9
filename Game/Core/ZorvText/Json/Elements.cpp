/*
 * Looks up and inserts object members by name, and supplies the one null value that all empty
 * elements share.
 */
#include "ZorvText/Json/Elements.h"

#include "ZorvStandard/DesignPatterns/Immortal.h"

#include <algorithm>

namespace json {

UnknownElement::Imp& UnknownElement::SharedNull() {
    // Sharing one goes unnoticed because Null holds no data to change.
    static Zorv::Immortal<Imp_T<Null>> null(Null{});
    return *null;
}

Object::const_iterator Object::Find(std::string_view name) const {
    return std::ranges::find(mMembers, name, &Member::name);
}

Object::iterator Object::Insert(Member member, const_iterator position) {
    // Walks the members, so building an object by Insert takes quadratic time.
    if (Find(member.name) != end())
        RefuseRepeatedName(member.name);
    return mMembers.insert(position, std::move(member));
}

void Object::RefuseRepeatedName(const std::string& name) {
    throw Exception("Object member already exists: " + name);
}

} // namespace json
