#include "ZorvStandard/DesignPatterns/RTTIType.h"

#include <algorithm>
#include <cstdarg>

namespace Zorv {

RTTIType::RTTIType(const std::string& name) : mName(name) {}

RTTIType::RTTIType(const std::string& name, const Holder* parent) : mName(name), mParents{parent} {}

RTTIType::RTTIType(const std::string& name, int parentCount, ...)
    : mName(name), mParents(static_cast<std::size_t>(std::max(parentCount, 0))) {
    va_list args;
    va_start(args, parentCount);
    for (const Holder*& parent : mParents)
        parent = va_arg(args, const Holder*);
    va_end(args);
}

bool RTTIType::IsDerivedFrom(const RTTIType* other) const {
    return this == other || std::any_of(mParents.begin(), mParents.end(), [&](const Holder* parent) {
               return parent && *parent && (*parent)->IsDerivedFrom(other);
           });
}

} // namespace Zorv
