#pragma once

#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace Zorv {

/// Holds the process's one `T`, which is made on first use and destroyed at exit. Nothing is locked: the
/// first use must come before a second thread's.
template <typename T>
class Singleton {
public:
    /// The first call after the instance was destroyed throws `std::logic_error`; the next makes a new one.
    static T* Get() {
        if (!mInstance) {
            if (std::exchange(mDestroyed, false))
                throw std::logic_error("Dead Reference Detected");
            mInstance = new T;
            std::atexit(Destroy);
        }
        return mInstance;
    }

    /// The clean-up that runs at exit.
    static void Destroy() {
        delete mInstance;
        mInstance = nullptr;
        mDestroyed = true;
    }

private:
    static inline T* mInstance = nullptr;
    static inline bool mDestroyed = false;
};

} // namespace Zorv
