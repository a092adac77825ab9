#pragma once

#include "ZorvConcurrency/MultiProcess/Thread.h"

#include <algorithm>
#include <condition_variable>
#include <vector>

template <typename Function>
struct VantorCallback {
    void* userData = nullptr;
    Function function = nullptr;
};

/// Guards a controller's callbacks into the host: any thread may set and call them, no lock is held during a
/// call, and none runs once Close has returned.
class VantorCallbackGate {
public:
    /// Returns 1.
    template <typename Function>
    int Set(VantorCallback<Function>& slot, void* userData, Function function) {
        const std::scoped_lock lock(mMutex);
        slot = {userData, function};
        return 1;
    }

    /// Returns false when the host has set no function.
    template <typename Function, typename... Arguments>
    bool Call(const VantorCallback<Function>& slot, Arguments... arguments) {
        std::unique_lock lock(mMutex);
        const VantorCallback<Function> callback = slot;
        if (callback.function && !mClosed) {
            const Passage passage(*this, lock);
            callback.function(callback.userData, arguments...);
        }
        return callback.function != nullptr;
    }

    /// Lets no further call begin.
    void Close();
    /// Waits for the calls that are under way on other threads.
    void Drain();

private:
    /// Lists the calling thread as inside a call, and lets go of the lock meanwhile.
    class Passage {
    public:
        Passage(VantorCallbackGate& gate, std::unique_lock<std::mutex>& lock);
        ~Passage();

    private:
        VantorCallbackGate& mGate;
        std::unique_lock<std::mutex>& mLock;
    };

    std::mutex mMutex; ///< Also guards every slot.
    std::condition_variable mCallEnded;
    std::vector<Zorv::ThreadId> mCallers; ///< Guarded by mMutex.
    bool mClosed = false;                 ///< Guarded by mMutex.
};
