#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace Zorv {

/// Holds a static object that is never destroyed, so that exit handlers and threads that outlive `main`
/// can still use it.
template <typename T>
class Immortal {
public:
    template <typename... Arguments>
    explicit Immortal(Arguments&&... arguments) {
        ::new (mStorage) T(std::forward<Arguments>(arguments)...);
    }
    Immortal(const Immortal&) = delete;
    Immortal& operator=(const Immortal&) = delete;

    T& operator*() { return *std::launder(reinterpret_cast<T*>(mStorage)); }
    T* operator->() { return &**this; }

private:
    alignas(T) std::byte mStorage[sizeof(T)];
};

} // namespace Zorv
