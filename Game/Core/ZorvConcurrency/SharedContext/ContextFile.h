#pragma once

#include "ZorvPlatform/FileLock.h"
#include "ZorvStandard/Types.h"

#include <optional>
#include <string_view>

#include <sys/types.h>

namespace Zorv {

/// The mapped file behind a SharedContext, as Docs/Formats.md describes it. The caller holds the file's lock
/// around every call, and begins with Load or Refresh. Growing moves the mapping, and with it every pointer.
///
/// Nothing in the file is trusted, and the stores of a change are ordered so that a process may die between
/// any two of them.
class ContextFile {
public:
    using Offset = int32;
    static constexpr Offset kNone = -1;

    struct StartTime {
        uint32 seconds = 0;
        uint32 microseconds = 0;

        bool operator==(const StartTime&) const = default;
    };

    struct ValueRecord {
        uint32 key;
        uint32 value;
        Offset next;
    };

    explicit ContextFile(Platform::LockableFile file) : mFile(std::move(file)) {}

    /// Empty when there is no such process or it has ended.
    static std::optional<StartTime> GetStartTime(pid_t id);
    static bool IsProcessAlive(pid_t id, StartTime startTime) { return GetStartTime(id) == startTime; }

    int GetDescriptor() const { return mFile.Get(); }
    /// Whose lock the caller holds.
    Platform::LockableFile& GetLockableFile() { return mFile; }

    /// Maps the file, and starts it afresh unless it is sound and an attached process is alive.
    bool Load(std::string_view name);
    /// Follows the growth that others have caused. False when that fails or the header is damaged.
    bool Refresh();
    void SetLockWord(bool isTaken);

    /// Adds a record for the calling process and returns it, or kNone.
    Offset Attach();
    /// Frees a record from Attach. One that is no longer the calling process's is left alone.
    void Detach(Offset record);
    bool IsAnyProcessAlive() const;

    ValueRecord* FindValue(uint32 key) const;
    /// False when a new key finds no room, or a damaged list.
    bool SetValue(uint32 key, uint32 value);

    /// Makes the file at least that long. After a failure the mapping is as it was.
    bool Grow(uint32 length);
    /// Takes `size` bytes at the used size, growing the file if need be. kNone on failure.
    Offset Allocate(uint32 size);

    // kNone and null stand for each other, and for whatever lies outside the mapping.
    void* OffsetToPointer(Offset offset) const;
    Offset PointerToOffset(const void* pointer) const;

private:
    struct Header;
    struct ProcessRecord;

    Header& GetHeader() const;
    bool Map(uint32 length);
    bool IsHeaderSound(uint32 fileLength) const;
    bool AreListsSound() const;
    void Reset(std::string_view name);
    void FreeDeadProcesses();
    void FreeProcess(Offset& link);

    template <typename Record>
    Record* RecordAt(Offset offset) const;
    template <typename Record, typename Predicate>
    Offset* FindLink(Offset& head, Predicate isWanted) const;
    template <typename Record>
    Offset AddRecord(Offset Header::*list, Record record);

    Platform::LockableFile mFile;
    uint8* mBytes = nullptr;
    uint32 mLength = 0; ///< Of the mapping.
};

} // namespace Zorv
