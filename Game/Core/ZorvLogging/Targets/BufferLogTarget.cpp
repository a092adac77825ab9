/*
 * Collects formatted lines in a vector that TakeEntries swaps out under the same mutex.
 */
#include "ZorvLogging/Targets/BufferLogTarget.h"

namespace Zorv {

void Logger::BufferLogTarget::Close() {
    const RegistrationLock lock(*this);
    Unregister();
    mEntries.clear();
}

bool Logger::BufferLogTarget::Write(const LogRecord* record) {
    const std::scoped_lock lock(mMutex);
    mEntries.push_back({record->level, Line(*this, record).text});
    return true;
}

void Logger::BufferLogTarget::TakeEntries(std::vector<BufferLogEntry>& out) {
    const std::scoped_lock lock(mMutex);
    // Cleared before the swap, because the old contents of out become the new buffer.
    out.clear();
    out.swap(mEntries);
}

} // namespace Zorv
