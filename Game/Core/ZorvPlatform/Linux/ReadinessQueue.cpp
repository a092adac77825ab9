#include "ZorvPlatform/ReadinessQueue.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/timerfd.h>

// epoll knows no low-water mark and takes each descriptor only once. So it only says when to look at a
// descriptor, edge-triggered lest one below its mark keeps us awake, and the watches are judged here.

namespace Zorv::Platform {
namespace {

using Direction = ReadinessQueue::Direction;

constexpr itimerspec kCheckDelay{.it_interval = {}, .it_value = {.tv_sec = 0, .tv_nsec = 10'000'000}};

bool Control(int queue, int operation, int descriptor, std::uint32_t events) {
    epoll_event event{.events = events, .data = {.fd = descriptor}};
    return epoll_ctl(queue, operation, descriptor, &event) == 0;
}

std::optional<int> CountQueued(int descriptor, unsigned long request) {
    int count = 0;
    return ioctl(descriptor, request, &count) == 0 ? std::optional(std::max(count, 0)) : std::nullopt;
}

std::optional<int> CountRoom(int descriptor) {
    int capacity = 0;
    socklen_t size = sizeof capacity;
    const bool isSocket = getsockopt(descriptor, SOL_SOCKET, SO_SNDBUF, &capacity, &size) == 0;
    if (!isSocket)
        capacity = fcntl(descriptor, F_GETPIPE_SZ);
    const std::optional<int> queued = CountQueued(descriptor, isSocket ? SIOCOUTQ : FIONREAD);
    return capacity >= 0 && queued ? std::optional(std::max(capacity - *queued, 0)) : std::nullopt;
}

struct Readiness {
    bool wouldNotBlock = false;
    bool hasEnded = false;
    std::optional<int> count;
};

Readiness Examine(int descriptor, Direction direction) {
    const bool reads = direction == Direction::Read;
    pollfd entry{descriptor, static_cast<short>(reads ? POLLIN | POLLRDHUP : POLLOUT), 0};
    if (Poll({&entry, 1}, Deadline(0)) != 1 || entry.revents & POLLNVAL)
        return {};
    return {true, (entry.revents & (POLLERR | POLLHUP | POLLRDHUP)) != 0,
            reads ? CountQueued(descriptor, FIONREAD) : CountRoom(descriptor)};
}

} // namespace

ReadinessQueue::ReadinessQueue()
    : mQueue(epoll_create1(EPOLL_CLOEXEC)),
      mInterruption(eventfd(0, EFD_CLOEXEC)),
      mTimer(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC)) {
    mIsValid = Control(mQueue.Get(), EPOLL_CTL_ADD, mInterruption.Get(), EPOLLIN) &&
               Control(mQueue.Get(), EPOLL_CTL_ADD, mTimer.Get(), EPOLLIN | EPOLLET);
}

void ReadinessQueue::Arm(const Watch& watch) {
    // One of our own numbers can only be what is left of a descriptor that the caller has closed.
    for (const int own : {mQueue.Get(), mInterruption.Get(), mTimer.Get()}) {
        if (watch.descriptor == own)
            return;
    }
    std::vector<Watch>& watches = mArmed[watch.descriptor];
    std::erase_if(watches, [&](const Watch& armed) { return armed.owner == watch.owner; });
    watches.push_back(watch);
    Subscribe(watch.descriptor);
}

void ReadinessQueue::Disarm(const Watch& watch) {
    const auto found = mArmed.find(watch.descriptor);
    if (found == mArmed.end())
        return;
    std::erase_if(found->second, [&](const Watch& armed) { return armed.owner == watch.owner; });
    Subscribe(watch.descriptor);
}

std::optional<ReadinessQueue::Event> ReadinessQueue::Take() {
    if (epoll_event event{}; mToCheckNow.empty() && epoll_wait(mQueue.Get(), &event, 1, 0) == 1) {
        const int descriptor = event.data.fd;
        if (descriptor == mTimer.Get())
            mToCheckNow.swap(mToCheckLater);
        else
            mToCheckNow.insert(descriptor);
    }
    while (!mToCheckNow.empty()) {
        if (const std::optional<Event> event = TakeFrom(mToCheckNow.extract(mToCheckNow.begin()).value()))
            return event;
    }
    return std::nullopt;
}

void ReadinessQueue::Wait() const {
    pollfd entry{mQueue.Get(), POLLIN, 0};
    Poll({&entry, 1}, Deadline(kWaitForever));
}

void ReadinessQueue::Interrupt() {
    eventfd_write(mInterruption.Get(), 1);
}

/// Tells the kernel what the descriptor's watches now wait for. It announces afresh what already holds.
void ReadinessQueue::Subscribe(int descriptor) {
    std::uint32_t events = 0;
    for (const Watch& watch : mArmed[descriptor])
        events |= EPOLLET | (watch.direction == Direction::Read ? EPOLLIN | EPOLLRDHUP : EPOLLOUT);

    if (events == 0) {
        mArmed.erase(descriptor);
        Control(mQueue.Get(), EPOLL_CTL_DEL, descriptor, 0);
    } else if (!Control(mQueue.Get(), EPOLL_CTL_MOD, descriptor, events) &&
               !Control(mQueue.Get(), EPOLL_CTL_ADD, descriptor, events)) {
        // A regular file, for one, cannot be subscribed to.
        CheckLater(descriptor);
    }
}

void ReadinessQueue::CheckLater(int descriptor) {
    if (mToCheckLater.empty())
        timerfd_settime(mTimer.Get(), 0, &kCheckDelay, nullptr);
    mToCheckLater.insert(descriptor);
}

std::optional<ReadinessQueue::Event> ReadinessQueue::TakeFrom(int descriptor) {
    const auto found = mArmed.find(descriptor);
    if (found == mArmed.end())
        return std::nullopt;
    for (const Watch watch : found->second) {
        const Readiness state = Examine(descriptor, watch.direction);
        if (!state.wouldNotBlock)
            continue;
        if (state.hasEnded || !state.count || *state.count >= watch.lowWater) {
            Disarm(watch);
            return Event{watch.owner, state.count.value_or(1)};
        }
        // Every arrival of data is announced, but of room only the first.
        if (watch.direction == Direction::Write)
            CheckLater(descriptor);
    }
    return std::nullopt;
}

} // namespace Zorv::Platform
