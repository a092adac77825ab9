#pragma once

#include "ZorvStandard/SystemHooks/Assert.h"

#include <utility>
#include <variant>

namespace Zorv {

/// Exactly one of two values. Asking for the side that is not held fails an assertion.
template <typename LeftT, typename RightT>
class Either {
public:
    Either(LeftT left) : mValue(std::in_place_index<0>, std::move(left)) {}
    Either(RightT right) : mValue(std::in_place_index<1>, std::move(right)) {}

    bool IsLeft() const { return mValue.index() == 0; }
    bool IsRight() const { return mValue.index() == 1; }

    const LeftT& Left() const {
        ZORV_ASSERT(IsLeft());
        return std::get<0>(mValue);
    }
    const RightT& Right() const {
        ZORV_ASSERT(IsRight());
        return std::get<1>(mValue);
    }
    LeftT& Left() { return const_cast<LeftT&>(std::as_const(*this).Left()); }
    RightT& Right() { return const_cast<RightT&>(std::as_const(*this).Right()); }

private:
    std::variant<LeftT, RightT> mValue;
};

} // namespace Zorv
