#include "Vantor/Support/VantorCallbacks.h"

VantorCallbackGate::Passage::Passage(VantorCallbackGate& gate, std::unique_lock<std::mutex>& lock)
    : mGate(gate), mLock(lock) {
    mGate.mCallers.push_back(Zorv::threadGetCurrentId());
    mLock.unlock();
}

VantorCallbackGate::Passage::~Passage() {
    mLock.lock();
    mGate.mCallers.erase(std::find(mGate.mCallers.begin(), mGate.mCallers.end(), Zorv::threadGetCurrentId()));
    mGate.mCallEnded.notify_all();
}

void VantorCallbackGate::Close() {
    const std::scoped_lock lock(mMutex);
    mClosed = true;
}

void VantorCallbackGate::Drain() {
    const auto isSelf = [](Zorv::ThreadId caller) { return caller == Zorv::threadGetCurrentId(); };
    std::unique_lock lock(mMutex);
    mCallEnded.wait(lock, [&] { return std::all_of(mCallers.begin(), mCallers.end(), isSelf); });
}
