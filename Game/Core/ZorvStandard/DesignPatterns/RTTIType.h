#pragma once

#include "ZorvStandard/DesignPatterns/FinalBase.h"

#include <memory>
#include <string>
#include <vector>

namespace Zorv {

/// Names a type and its parents, so that "is a kind of" can be asked across modules without the compiler's
/// type information. A record is known by its address and never changes; any thread may read it.
///
/// A parent is given by the address of its holder, which must outlive this record but may be filled later.
/// So the order of static initialisation does not matter.
class RTTIType final : private FinalBase<RTTIType> {
public:
    using Holder = std::shared_ptr<const RTTIType>;

    explicit RTTIType(const std::string& name);
    RTTIType(const std::string& name, const Holder* parent);
    /// `parentCount` arguments of type `const Holder*` follow.
    RTTIType(const std::string& name, int parentCount, ...);

    const std::string& GetName() const { return mName; }

    /// Whether `other` is this record or one of its ancestors. Null and empty holders are skipped.
    bool IsDerivedFrom(const RTTIType* other) const;

private:
    std::string mName;
    std::vector<const Holder*> mParents;
};

} // namespace Zorv
