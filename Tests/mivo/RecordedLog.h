#pragma once

#include "mivo/Logger.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace mivo {

/// Collects the library's messages, each after "E ", "W " or "I ", until the logger is replaced.
class RecordedLog {
public:
    RecordedLog() { RegisterLogger(new Recorder(mRecord)); }
    ~RecordedLog() { ResetLogger(); }

    /// The messages since the last call.
    std::vector<std::string> Take() {
        const std::scoped_lock lock(mRecord->mutex);
        return std::exchange(mRecord->lines, {});
    }

    std::size_t Count() const {
        const std::scoped_lock lock(mRecord->mutex);
        return mRecord->lines.size();
    }

    bool WasReleased() const { return mRecord.use_count() == 1; }

private:
    struct Record {
        std::mutex mutex;
        std::vector<std::string> lines;
    };

    struct Recorder : Logger {
        explicit Recorder(std::shared_ptr<Record> target) : record(std::move(target)) {}
        void LogError(const std::string& message) override { Add("E " + message); }
        void LogWarning(const std::string& message) override { Add("W " + message); }
        void LogInfo(const std::string& message) override { Add("I " + message); }

        void Add(const std::string& line) {
            const std::scoped_lock lock(record->mutex);
            record->lines.push_back(line);
        }

        std::shared_ptr<Record> record;
    };

    std::shared_ptr<Record> mRecord = std::make_shared<Record>();
};

} // namespace mivo
