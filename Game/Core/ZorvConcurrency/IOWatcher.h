#pragma once

namespace Zorv {

/// Calls back when a descriptor is ready, from one background thread that runs while there are registrations.
/// Callbacks run one at a time and must not throw. Any thread may call any function, also from a callback.
class IOWatcher {
public:
    struct Registration;

    /// `available` is the number of bytes to read, or the kernel's estimate of the room to write. It is 1 for
    /// a descriptor that has no such count, such as a listening socket.
    using Callback = void (*)(int descriptor, int available, void* context);

    // Kinds of registration. Any other value reads.
    static constexpr int kRead = 0;
    static constexpr int kWrite = 1;

    IOWatcher() = delete;

    /// Asks for one callback, which may come before this returns. With `lowWater` above 0 it waits for that
    /// many bytes, or for the end of the stream. A descriptor may have several registrations; unregister them
    /// before closing it. Null without a callback, and when the watcher cannot be started.
    static Registration* Register(int descriptor, int kind, int lowWater, Callback callback, void* context);

    /// Asks for one more callback.
    static void Rearm(Registration* registration);

    /// No further callback begins, but one may still be running: pass the Barrier before releasing its
    /// context. Only that callback may go on using the registration. The last one stops the watcher.
    static void Unregister(Registration* registration);

    /// Returns when the callback that is running, if any, has returned. Inside a callback it does nothing.
    static void Barrier();

    /// Starts the thread ahead of the first registration. True also when it already runs.
    static bool Start();

    /// Ends the thread and waits for it; from inside a callback, it ends when that returns. Registrations
    /// that are left stay silent until they are re-armed in a watcher that runs.
    static void Stop();
};

} // namespace Zorv
