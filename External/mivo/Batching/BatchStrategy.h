#pragma once

#include "mivo/Export.h"

#include <cstdint>
#include <string>

namespace mivo::detail {

/// A closed batch: a JSON array of events.
struct MIVO_EXPORT TolvikBatch {
    std::uint32_t eventCount = 0;
    std::string json;
};

/// The open batch. A failure to allocate leaves it as it was.
class MIVO_EXPORT TolvikBatchStrategy {
public:
    static constexpr std::size_t kCapacity = 1024 * 1024;

    TolvikBatchStrategy();
    /// Makes an empty batch too: events are never duplicated.
    TolvikBatchStrategy(const TolvikBatchStrategy&);
    TolvikBatchStrategy& operator=(const TolvikBatchStrategy&) = delete;

    std::uint32_t eventCount() const;
    /// The length that the text would have if the batch were closed now.
    std::uint32_t byteCount() const;
    /// The comma in front of the event is not counted, so a batch may exceed the capacity by that one byte.
    bool hasRoomFor(const std::string& eventText) const;

    void append(const std::string& eventText);
    /// Closes the batch and starts an empty one.
    TolvikBatch packBatch();

private:
    TolvikBatch mOpen{0, "["};
    /// A little more than the last batch, so that the next one is usually allocated once and never moved.
    std::size_t mExpectedSize = 0;
};

} // namespace mivo::detail
