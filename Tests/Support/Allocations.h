#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Zorv::Testing {

/// Installs memory hooks over the system allocator that count requests and can refuse them. Make and
/// destroy it while no other thread allocates.
class AllocationWatch {
public:
    AllocationWatch();
    ~AllocationWatch();

    std::atomic<long> allocations = 0;
    std::atomic<long> releases = 0; ///< Of blocks; a null pointer does not count.
    std::atomic<std::size_t> largest = 0;

    /// The request with this number, counted from 1, is refused; so is any above `sizeLimit`.
    std::atomic<long> failAt = 0;
    std::atomic<std::size_t> sizeLimit = SIZE_MAX;

    /// When set, `failAt` numbers only the requests of the threads of this name, which `threadAllocations`
    /// counts, so that other threads cannot shift the one that is refused.
    std::atomic<const char*> threadName = nullptr;
    std::atomic<long> threadAllocations = 0;

private:
    bool Admit(std::size_t size);
};

/// What FailEachAllocation hands to each attempt, which makes the call under test through Armed, once.
class AllocationTrap {
public:
    AllocationTrap(AllocationWatch& watch, long number) : mWatch(watch), mNumber(number) {}

    /// Runs `call` with its allocation of the trap's number, counted from 1, refused.
    template <typename Call>
    auto Armed(Call&& call) {
        const long failAt = mWatch.allocations + mNumber;
        mWatch.failAt = failAt;
        const Disarm disarm{*this, failAt};
        return call();
    }

    /// Whether the armed call asked for as many allocations as the number.
    bool Refused() const { return mRefused; }

private:
    struct Disarm {
        ~Disarm() {
            trap.mWatch.failAt = 0;
            trap.mRefused = trap.mWatch.allocations >= failAt;
        }
        AllocationTrap& trap;
        long failAt;
    };

    AllocationWatch& mWatch;
    const long mNumber;
    bool mRefused = false;
};

/// Tries `attempt` with the first allocation of its armed call refused, then the second, and so on until
/// the call gets all it asks for; it must succeed then. `attempt` returns whether the call succeeded, and
/// may allocate before and after it. After every try, the test fails when an exception came out, or when
/// a block, a descriptor or a thread of the attempt is left. Run it while no other thread allocates.
void FailEachAllocation(const std::string& name, const std::function<bool(AllocationTrap&)>& attempt);

} // namespace Zorv::Testing
