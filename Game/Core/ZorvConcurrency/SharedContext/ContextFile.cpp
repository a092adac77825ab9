#include "ZorvConcurrency/SharedContext/ContextFile.h"

#include "ZorvPlatform/ProcessTable.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zorv {

struct ContextFile::Header {
    uint32 magic;
    uint32 lockWord;
    uint32 fileSize;
    uint32 usedSize;
    char name[260];
    Offset processes;
    Offset freeProcesses;
    Offset values;
};

struct ContextFile::ProcessRecord {
    int32 id;
    StartTime startTime;
    Offset next;
};

namespace {

constexpr uint32 kMagic = 0x44455250;
constexpr uint32 kHeaderSize = 288;
constexpr uint32 kMinimumLength = 344;
constexpr uint32 kMaximumLength = INT32_MAX;
constexpr uint32 kRecordAlignment = 4;

/// A store that is made whole and in program order, wherever the process is killed.
template <typename Field>
void Commit(Field& field, std::type_identity_t<Field> value) {
    std::atomic_ref(field).store(value);
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

/// As far as offsets can reach; 0 on failure.
uint32 LengthOf(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0)
        return 0;
    return static_cast<uint32>(std::min<off_t>(status.st_size, kMaximumLength));
}

/// Reserves the blocks too: on a full disk, a store into a hole of the mapping would end the process.
bool Lengthen(int descriptor, uint32 length) {
    int error = EINTR;
    while (error == EINTR)
        error = posix_fallocate(descriptor, 0, length);
    return error == 0;
}

} // namespace

ContextFile::Header& ContextFile::GetHeader() const {
    static_assert(sizeof(Header) == kHeaderSize && sizeof(ProcessRecord) == 16 && sizeof(ValueRecord) == 12);
    return *reinterpret_cast<Header*>(mBytes);
}

/// Null unless a whole record lies there, in the used part of the file.
template <typename Record>
Record* ContextFile::RecordAt(Offset offset) const {
    const bool fits = offset >= Offset{kHeaderSize} && offset % kRecordAlignment == 0 &&
                      offset + sizeof(Record) <= std::min(GetHeader().usedSize, mLength);
    return fits ? reinterpret_cast<Record*>(mBytes + offset) : nullptr;
}

/// The link to the first record that is wanted, or else the last link, which is kNone. Null for a list that
/// is damaged before either.
template <typename Record, typename Predicate>
ContextFile::Offset* ContextFile::FindLink(Offset& head, Predicate isWanted) const {
    Offset* link = &head;
    // Only a cycle holds more records than the file has room for.
    for (std::size_t room = mLength / sizeof(Record); *link != kNone; --room) {
        Record* record = RecordAt<Record>(*link);
        if (!record || room == 0)
            return nullptr;
        if (isWanted(*record))
            break;
        link = &record->next;
    }
    return link;
}

/// Puts a new record at the head of a list and returns it, or kNone.
template <typename Record>
ContextFile::Offset ContextFile::AddRecord(Offset Header::*list, Record record) {
    const uint32 padding = -GetHeader().usedSize % kRecordAlignment;
    Offset offset = Allocate(padding + sizeof record);
    if (offset == kNone)
        return kNone;
    offset += static_cast<Offset>(padding);
    record.next = GetHeader().*list;
    *RecordAt<Record>(offset) = record;
    Commit(GetHeader().*list, offset);
    return offset;
}

std::optional<ContextFile::StartTime> ContextFile::GetStartTime(pid_t id) {
    const std::optional<Platform::ProcessEntry> process = Platform::FindProcess(id);
    if (!process || process->hasEnded)
        return std::nullopt;
    const auto time = process->startTime.count();
    return StartTime{static_cast<uint32>(time / std::micro::den),
                     static_cast<uint32>(time % std::micro::den)};
}

bool ContextFile::Load(std::string_view name) {
    // A process that cannot even see itself, for want of descriptors say, would take all others for dead.
    if (!GetStartTime(getpid()))
        return false;
    const uint32 length = LengthOf(mFile.Get());
    const bool isNew = length < kMinimumLength;
    if ((isNew && !Lengthen(mFile.Get(), kMinimumLength)) || !Map(std::max(length, kMinimumLength)))
        return false;
    if (isNew || !IsHeaderSound(length) || !AreListsSound() || !IsAnyProcessAlive())
        Reset(name);
    // The file is longer than its header says when a process has died while growing it.
    Commit(GetHeader().fileSize, mLength);
    return true;
}

bool ContextFile::Refresh() {
    // The length comes first: in a file that was cut short, even the header cannot be touched.
    const uint32 length = LengthOf(mFile.Get());
    return length >= kMinimumLength && IsHeaderSound(length) &&
           (GetHeader().fileSize == mLength || Map(GetHeader().fileSize));
}

void ContextFile::SetLockWord(bool isTaken) {
    Commit(GetHeader().lockWord, isTaken);
}

ContextFile::Offset ContextFile::Attach() {
    const std::optional<StartTime> startTime = GetStartTime(getpid());
    if (!startTime)
        return kNone;
    if (GetHeader().freeProcesses == kNone)
        FreeDeadProcesses();
    if (GetHeader().freeProcesses == kNone)
        AddRecord(&Header::freeProcesses, ProcessRecord{});

    Header& header = GetHeader();
    const Offset offset = header.freeProcesses;
    ProcessRecord* record = RecordAt<ProcessRecord>(offset);
    if (!record)
        return kNone;
    Commit(header.freeProcesses, record->next);
    *record = {getpid(), *startTime, header.processes};
    Commit(header.processes, offset);
    return offset;
}

void ContextFile::Detach(Offset record) {
    Offset* link = FindLink<ProcessRecord>(GetHeader().processes, [&](const ProcessRecord& process) {
        return PointerToOffset(&process) == record && process.id == getpid();
    });
    if (link && *link != kNone)
        FreeProcess(*link);
}

bool ContextFile::IsAnyProcessAlive() const {
    const Offset* link = FindLink<ProcessRecord>(GetHeader().processes, [](const ProcessRecord& process) {
        return IsProcessAlive(process.id, process.startTime);
    });
    return link && *link != kNone;
}

ContextFile::ValueRecord* ContextFile::FindValue(uint32 key) const {
    const Offset* link = FindLink<ValueRecord>(GetHeader().values,
                                               [&](const ValueRecord& record) { return record.key == key; });
    return link ? RecordAt<ValueRecord>(*link) : nullptr;
}

bool ContextFile::SetValue(uint32 key, uint32 value) {
    const Offset* link = FindLink<ValueRecord>(GetHeader().values,
                                               [&](const ValueRecord& record) { return record.key == key; });
    if (!link)
        return false;
    if (*link == kNone)
        return AddRecord(&Header::values, ValueRecord{key, value, kNone}) != kNone;
    Commit(RecordAt<ValueRecord>(*link)->value, value);
    return true;
}

bool ContextFile::Grow(uint32 length) {
    if (length <= mLength)
        return true;
    if (length > kMaximumLength || !Lengthen(mFile.Get(), length) || !Map(length))
        return false;
    Commit(GetHeader().fileSize, length);
    return true;
}

ContextFile::Offset ContextFile::Allocate(uint32 size) {
    const uint32 start = GetHeader().usedSize;
    if (start < kHeaderSize || uint64{start} + size > kMaximumLength || !Grow(start + size))
        return kNone;
    Commit(GetHeader().usedSize, start + size);
    return static_cast<Offset>(start);
}

void* ContextFile::OffsetToPointer(Offset offset) const {
    return static_cast<uint32>(offset) < mLength ? mBytes + offset : nullptr;
}

ContextFile::Offset ContextFile::PointerToOffset(const void* pointer) const {
    const auto offset = reinterpret_cast<std::uintptr_t>(pointer) - reinterpret_cast<std::uintptr_t>(mBytes);
    return offset < mLength ? static_cast<Offset>(offset) : kNone;
}

bool ContextFile::Map(uint32 length) {
    void* bytes = mFile.Map(length);
    if (!bytes)
        return false;
    mBytes = static_cast<uint8*>(bytes);
    mLength = length;
    return true;
}

bool ContextFile::IsHeaderSound(uint32 fileLength) const {
    const Header& header = GetHeader();
    return header.magic == kMagic && header.fileSize >= kMinimumLength && header.fileSize <= fileLength &&
           header.usedSize >= kHeaderSize && header.usedSize <= header.fileSize;
}

/// Whether all three lists end, and no two of their records share a byte.
bool ContextFile::AreListsSound() const {
    std::vector<bool> isClaimed(GetHeader().usedSize / kRecordAlignment);
    const auto overlapsAnother = [&](const auto& record) {
        const auto first = isClaimed.begin() + PointerToOffset(&record) / kRecordAlignment;
        const auto last = first + sizeof record / kRecordAlignment;
        const bool overlaps = std::find(first, last, true) != last;
        std::fill(first, last, true);
        return overlaps;
    };
    const auto isEnd = [](const Offset* link) { return link && *link == kNone; };
    return isEnd(FindLink<ProcessRecord>(GetHeader().processes, overlapsAnother)) &&
           isEnd(FindLink<ProcessRecord>(GetHeader().freeProcesses, overlapsAnother)) &&
           isEnd(FindLink<ValueRecord>(GetHeader().values, overlapsAnother));
}

void ContextFile::Reset(std::string_view name) {
    Header fresh{0, 0, mLength, kHeaderSize, {}, kNone, kNone, kNone};
    name.copy(fresh.name, sizeof fresh.name - 1);
    Commit(GetHeader().magic, 0);
    GetHeader() = fresh;
    Commit(GetHeader().magic, kMagic);
}

void ContextFile::FreeDeadProcesses() {
    const auto isDead = [](const ProcessRecord& process) {
        return !IsProcessAlive(process.id, process.startTime);
    };
    Offset* link = &GetHeader().processes;
    while ((link = FindLink<ProcessRecord>(*link, isDead)) && *link != kNone)
        FreeProcess(*link);
}

void ContextFile::FreeProcess(Offset& link) {
    const Offset offset = link;
    ProcessRecord& record = *RecordAt<ProcessRecord>(offset);
    Commit(link, record.next);
    record.next = GetHeader().freeProcesses;
    Commit(GetHeader().freeProcesses, offset);
}

} // namespace Zorv
