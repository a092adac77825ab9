#pragma once

#include "Vantor/Support/VantorGuard.h"
#include "ZorvStandard/DesignPatterns/Immortal.h"
#include "ZorvStandard/SystemHooks/SyncObjects/Mutex.h"

#include <memory>
#include <utility>

/// The process-wide place of one kind of controller. Whoever works with the controller holds a share of it,
/// so a Remove on another thread cannot free it underneath them.
///
/// `Controller` has a text `kNotInitialized`, and a function `Stop` that ends its threads and callbacks.
template <typename Controller>
class VantorControllerSlot {
public:
    /// Null before Init and after Remove.
    static std::shared_ptr<Controller> Get() {
        const std::scoped_lock lock(Instance().mMutex);
        return Instance().mController;
    }

    /// The body of an exported function: returns `action(controller)`, or logs that there is none.
    template <typename Action>
    static int With(Action action) {
        const std::shared_ptr<Controller> controller = Get();
        return controller ? Vantor_Guard([&] { return action(*controller); })
                          : Vantor_Fail(Controller::kNotInitialized);
    }

    /// Stops an earlier controller and puts a new one in its place.
    template <typename... Arguments>
    static std::shared_ptr<Controller> Create(Arguments... arguments) {
        if (const auto earlier = Exchange(nullptr))
            earlier->Stop();
        auto controller = std::make_shared<Controller>(arguments...);
        Exchange(controller);
        return controller;
    }

    static int Remove() {
        const std::shared_ptr<Controller> controller = Exchange(nullptr);
        if (!controller)
            return Vantor_Fail(Controller::kNotInitialized);
        return Vantor_Guard([&] {
            controller->Stop();
            return 1;
        });
    }

private:
    static VantorControllerSlot& Instance() {
        static Zorv::Immortal<VantorControllerSlot> slot;
        return *slot;
    }

    static std::shared_ptr<Controller> Exchange(std::shared_ptr<Controller> controller) {
        const std::scoped_lock lock(Instance().mMutex);
        return std::exchange(Instance().mController, std::move(controller));
    }

    Zorv::Mutex mMutex;
    std::shared_ptr<Controller> mController; ///< Guarded by mMutex.
};
