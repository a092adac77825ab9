#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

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

private:
    bool Admit(std::size_t size);
};

} // namespace Zorv::Testing
