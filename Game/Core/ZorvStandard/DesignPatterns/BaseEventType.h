#pragma once

#include "ZorvStandard/DesignPatterns/RTTIType.h"

namespace Zorv {

/// The root of all event classes. Each of them has a record with `&BaseEventType::kType` among its
/// ancestors, and returns it from GetType.
class BaseEventType {
public:
    /// The record "BaseEventType", made when the library is loaded.
    static const RTTIType::Holder kType;

    BaseEventType() = default;
    // A copy points to itself, not to its source.
    BaseEventType(const BaseEventType&) {}
    BaseEventType& operator=(const BaseEventType&) { return *this; }

    virtual const RTTIType* GetType() const { return kType.get(); }
    virtual ~BaseEventType() = default;
    /// The address of the first data member, which is a pointer to this object.
    virtual void* GetData() { return &mSelf; }

private:
    BaseEventType* mSelf = this;
};

} // namespace Zorv
