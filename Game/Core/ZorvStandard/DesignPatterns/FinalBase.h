#pragma once

#include <type_traits>

namespace Zorv {

class __FinalBaseRoot__ {};

/// The private base of a class `T` that nothing may derive from. It compiles only when `T` is `final`.
template <typename T>
class FinalBase : private virtual __FinalBaseRoot__ {
    friend T;
    FinalBase() { static_assert(std::is_final_v<T>); }
};

} // namespace Zorv
