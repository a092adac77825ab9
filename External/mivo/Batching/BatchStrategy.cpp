/*
 * Builds one JSON array of events as text, with the opening bracket in place from the start.
 * append adds events, and packBatch closes the array, hands it over and begins the next. Callers
 * ask hasRoomFor first, since append does not check the capacity.
 */
#include "mivo/Batching/BatchStrategy.h"

#include <algorithm>
#include <utility>

namespace mivo::detail {

TolvikBatchStrategy::TolvikBatchStrategy() = default;

TolvikBatchStrategy::TolvikBatchStrategy(const TolvikBatchStrategy&) {}

std::uint32_t TolvikBatchStrategy::eventCount() const {
    return mOpen.eventCount;
}

std::uint32_t TolvikBatchStrategy::byteCount() const {
    // An empty batch counts 2, for "[]".
    return static_cast<std::uint32_t>(mOpen.json.size() + 1);
}

bool TolvikBatchStrategy::hasRoomFor(const std::string& eventText) const {
    return byteCount() + eventText.size() <= kCapacity;
}

void TolvikBatchStrategy::append(const std::string& eventText) {
    // Room for the comma and the closing bracket first, so that no comma is ever left without its event.
    if (const std::size_t needed = mOpen.json.size() + eventText.size() + 2; needed > mOpen.json.capacity())
        mOpen.json.reserve(std::max({needed, 2 * mOpen.json.capacity(), mExpectedSize}));
    if (mOpen.eventCount != 0)
        mOpen.json += ',';
    mOpen.json += eventText;
    ++mOpen.eventCount;
}

TolvikBatch TolvikBatchStrategy::packBatch() {
    mOpen.json += ']';
    // A batch of 8,000 bytes makes the next one reserve at least 9,000.
    mExpectedSize = mOpen.json.size() + mOpen.json.size() / 8;
    return std::exchange(mOpen, {0, "["});
}

} // namespace mivo::detail
