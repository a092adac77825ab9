#include "ZorvFileSystem/FileProvision/Zip/ZipArchive.h"

#include "ZorvFileSystem/Compression/Inflater.h"
#include "ZorvPlatform/CrcFolding.h"
#include "ZorvPlatform/RetryInterrupted.h"
#include "ZorvStandard/ByteReader.h"
#include "ZorvStandard/SystemHooks/FileFunctions.h"

#include <zlib.h>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zorv::File {
namespace {

constexpr std::string_view kFileSignature = "PK";
constexpr std::string_view kLocalSignature = "PK\3\4";
constexpr std::string_view kCentralSignature = "PK\1\2";
constexpr std::string_view kEndSignature = "PK\5\6";
/// The zip64 locator, which stands right before the end record of an archive that needs zip64, and points
/// back at the zip64 end record, which follows the central directory.
constexpr std::string_view kZip64LocatorSignature = "PK\6\7";
constexpr std::string_view kZip64EndSignature = "PK\6\6";
constexpr uint32 kZip64LocatorSize = 20;
constexpr uint32 kZip64EndRecordSize = 56; ///< Without the extensible data that may follow.

constexpr uint32 kCentralRecordSize = 46; ///< Without the name, the extra field and the comment.
/// The most entries that the end record can count. A writer without zip64 wraps the count beyond it, or
/// holds it there.
constexpr uint32 kMaxCountedEntries = 0xFFFF;

constexpr uint32 kLocalHeaderSize = 30;
constexpr uint32 kEndSearchSize = 399;
/// An end record with this disk number is not to be believed.
constexpr uint16 kNoDisk = 9999;

/// The flag of a header whose sizes and CRC-32 follow the entry's data, where a writer that streams puts
/// them.
constexpr uint16 kSizesFollow = 1 << 3;

constexpr uint32 kMethodStored = 0;
constexpr uint32 kMethodDeflate = 8;

/// zlib takes its fast path only while the longest match still fits into the output.
constexpr uint32 kSpareRoom = 258;

/// The fields from the method to the uncompressed size, which both kinds of header have in this order.
ZipContentInfo ReadContentInfo(ByteReader& reader) {
    ZipContentInfo content;
    content.method = reader.Read<uint16>();
    reader.Skip(4); // Time and date.
    content.crc = reader.Read<uint32>();
    content.compressedSize = reader.Read<uint32>();
    content.uncompressedSize = reader.Read<uint32>();
    return content;
}

/// Whether `available` bytes can hold the content: the test to make before allocating for it.
bool IsPlausible(const ZipContentInfo& content, uint32 available) {
    if (content.uncompressedSize > INT32_MAX)
        return false;
    if (content.method == kMethodStored)
        return content.uncompressedSize <= available;
    return content.method == kMethodDeflate && content.compressedSize <= available &&
           content.uncompressedSize <= content.compressedSize * Inflater::kMaxExpansion;
}

/// The record of the central directory at the reader, which must be whole; the reader then stands after it.
std::optional<ZipEntry> ReadCentralRecord(ByteReader& reader) {
    if (reader.ReadText(kCentralSignature.size()) != kCentralSignature)
        return std::nullopt;
    ZipEntry entry;
    reader.Skip(6); // Versions and flags.
    entry.content = ReadContentInfo(reader);
    const auto nameLength = reader.Read<uint16>();
    const auto extraLength = reader.Read<uint16>();
    const auto commentLength = reader.Read<uint16>();
    reader.Skip(8); // Disk and attributes.
    entry.localHeaderOffset = reader.Read<uint32>();
    entry.name = reader.ReadText(nameLength);
    reader.Skip(extraLength + commentLength);
    return reader.Ok() ? std::optional(std::move(entry)) : std::nullopt;
}

uint32 Checksum(std::span<const uint8> bytes) {
    Platform::CrcBlock block;
    const std::size_t folded = Platform::FoldForCrc32(bytes, block);
    const uLong start = folded > 0 ? crc32_z(0, block.data(), block.size()) : 0;
    return static_cast<uint32>(crc32_z(start, bytes.data() + folded, bytes.size() - folded));
}

} // namespace

struct ZipArchive::LocalHeader {
    uint16 flags;
    ZipContentInfo content;
    uint16 nameLength;
    uint32 dataOffset; ///< Within the file.
};

bool ZipArchive::Open(const char* path) {
    struct stat status {};
    mFile = OpenRegularDescriptor(path, O_RDONLY, &status);
    std::string start(kFileSignature.size(), '\0');
    if (!mFile || status.st_size > UINT32_MAX || !ReadAt(0, start.data(), start.size()) ||
        start != kFileSignature) {
        Close();
        return false;
    }
    mFileSize = static_cast<uint32>(status.st_size);
    mPath = path;

    const std::optional<FoundEndRecord> end = FindEndRecord();
    // zip64 is not read, and the classic records of such an archive may count or reach only a part of it.
    const bool zip64 = end && HasZip64Locator(end->offset);
    const bool readDirectory = end && end->record.disk != kNoDisk;
    const bool whole = !zip64 && (readDirectory ? ReadCentralDirectory(end->record) : ScanLocalHeaders());
    if (!whole) {
        mEntries.clear();
        Close();
    }
    return whole;
}

std::optional<ZipArchive::FoundEndRecord> ZipArchive::FindEndRecord() const {
    constexpr std::size_t kRecordSize = kEndSignature.size() + sizeof(ZipEndRecord);
    std::string tail(std::min(mFileSize, kEndSearchSize), '\0');
    if (tail.size() < kRecordSize || !ReadAt(mFileSize - tail.size(), tail.data(), tail.size()))
        return std::nullopt;
    const std::size_t position = tail.rfind(kEndSignature, tail.size() - kRecordSize);
    if (position == std::string::npos)
        return std::nullopt;
    ByteReader reader(tail);
    reader.Seek(position + kEndSignature.size());
    return FoundEndRecord{reader.Read<ZipEndRecord>(),
                          static_cast<uint32>(mFileSize - tail.size() + position)};
}

bool ZipArchive::HasZip64Locator(uint32 endOffset) const {
    uint8 bytes[kZip64LocatorSize];
    ByteReader locator(bytes);
    if (endOffset < kZip64LocatorSize || !ReadAt(endOffset - kZip64LocatorSize, bytes, sizeof bytes) ||
        locator.ReadText(kZip64LocatorSignature.size()) != kZip64LocatorSignature)
        return false;
    // The same bytes can end an entry's name or comment, so the locator must also point at a zip64 end
    // record that lies before it.
    locator.Skip(4); // The disk of that record.
    const auto recordOffset = locator.Read<uint64>();
    const uint32 locatorOffset = endOffset - kZip64LocatorSize;
    return locatorOffset >= kZip64EndRecordSize && recordOffset <= locatorOffset - kZip64EndRecordSize &&
           HasSignatureAt(recordOffset, kZip64EndSignature);
}

bool ZipArchive::ReadCentralDirectory(const ZipEndRecord& end) {
    if (end.directoryOffset >= mFileSize)
        return true;
    std::vector<uint8> directory(std::min(end.directorySize, mFileSize - end.directoryOffset));
    if (!ReadAt(end.directoryOffset, directory.data(), directory.size()))
        return true;

    // The directory's size tells where its records end; its count can tell only up to its limit.
    ByteReader reader(directory);
    uint32 records = 0;
    std::size_t keptWithinCount = 0;
    for (std::optional<ZipEntry> entry; (entry = ReadCentralRecord(reader));) {
        if (++records > kMaxEntries)
            return false;
        AddEntry(std::move(*entry));
        if (records == end.totalEntries)
            keptWithinCount = mEntries.size();
    }
    if (records <= kMaxCountedEntries && records > end.totalEntries)
        mEntries.resize(keptWithinCount);
    return true;
}

bool ZipArchive::ScanLocalHeaders() {
    uint64 offset = 0;
    uint32 headers = 0;
    for (std::optional<LocalHeader> header; (header = ReadLocalHeader(offset)); ++headers) {
        // Where such an entry's data ends is not known, so the next header could be found only by a search
        // through the data, which may hold anything, another archive among it. Nor could the entry open, with
        // no sizes to read it by.
        if (header->flags & kSizesFollow)
            return false;
        if (headers < kMaxEntries) {
            std::string name(header->nameLength, '\0');
            if (!ReadAt(offset + kLocalHeaderSize, name.data(), name.size()))
                break;
            AddEntry({static_cast<uint32>(offset), header->dataOffset, header->content, std::move(name)});
        }
        offset = uint64{header->dataOffset} + header->content.compressedSize;
    }

    // Of headers that end the file, or end at damage, what the ids address is kept. Where a central directory
    // follows them, nothing is missing, so the archive is served whole or refused: for more entries than the
    // ids address, or for zip64, whose end record lay beyond the search.
    const std::optional<uint64> directoryEnd = SkipCentralRecords(offset);
    return !directoryEnd || (headers <= kMaxEntries && !HasSignatureAt(*directoryEnd, kZip64EndSignature));
}

std::optional<uint64> ZipArchive::SkipCentralRecords(uint64 offset) const {
    std::optional<uint64> end;
    for (uint8 bytes[kCentralRecordSize]; ReadAt(offset, bytes, sizeof bytes);) {
        ByteReader record(bytes);
        if (record.ReadText(kCentralSignature.size()) != kCentralSignature)
            break;
        record.Skip(24); // From the versions to the sizes.
        const auto nameLength = record.Read<uint16>();
        const auto extraLength = record.Read<uint16>();
        const auto commentLength = record.Read<uint16>();
        offset += kCentralRecordSize + nameLength + extraLength + commentLength;
        end = offset;
    }
    return end;
}

bool ZipArchive::HasSignatureAt(uint64 offset, std::string_view signature) const {
    std::string bytes(signature.size(), '\0');
    return ReadAt(offset, bytes.data(), bytes.size()) && bytes == signature;
}

void ZipArchive::AddEntry(ZipEntry entry) {
    // A name that was cut, by a limit or by a NUL, could pass for another entry's.
    if (entry.name.size() < kMaxPath && entry.name.find('\0') == std::string::npos)
        mEntries.push_back(std::move(entry));
}

std::optional<ZipArchive::LocalHeader> ZipArchive::ReadLocalHeader(uint64 offset) const {
    uint8 bytes[kLocalHeaderSize];
    ByteReader reader(bytes);
    if (!ReadAt(offset, bytes, sizeof bytes) || reader.ReadText(4) != kLocalSignature)
        return std::nullopt;
    reader.Skip(2); // Version.
    const auto flags = reader.Read<uint16>();
    const ZipContentInfo content = ReadContentInfo(reader);
    const auto nameLength = reader.Read<uint16>();
    const auto extraLength = reader.Read<uint16>();
    const uint64 dataOffset = offset + kLocalHeaderSize + nameLength + extraLength;
    if (dataOffset > mFileSize)
        return std::nullopt;
    return LocalHeader{flags, content, nameLength, static_cast<uint32>(dataOffset)};
}

uint32 ZipArchive::GetDataOffset(const ZipEntry& entry) const {
    const std::atomic_ref dataOffset(entry.dataOffset);
    if (dataOffset == 0) {
        const std::optional<LocalHeader> header = ReadLocalHeader(entry.localHeaderOffset);
        if (header && header->content == entry.content)
            dataOffset = header->dataOffset;
    }
    return dataOffset;
}

uint32 ZipArchive::ReadEntry(uint32 index, std::vector<uint8>& out) const {
    if (index >= mEntries.size())
        return 0;
    const ZipEntry& entry = mEntries[index];
    const uint32 size = entry.content.uncompressedSize;
    const uint32 offset = GetDataOffset(entry);
    if (size == 0 || offset == 0 || !IsPlausible(entry.content, mFileSize - offset))
        return 0;

    const std::size_t finalSize = std::max<std::size_t>(out.size(), size);
    out.resize(std::max<std::size_t>(finalSize, size + kSpareRoom));
    const bool unpacked =
        entry.content.method == kMethodStored ? ReadAt(offset, out.data(), size) : InflateEntry(entry, out);
    out.resize(finalSize);
    return unpacked && Checksum(std::span(out).first(size)) == entry.content.crc ? size : 0;
}

bool ZipArchive::InflateEntry(const ZipEntry& entry, std::vector<uint8>& out) const {
    const ZipContentInfo& content = entry.content;
    const auto packed = std::make_unique_for_overwrite<uint8[]>(content.compressedSize);
    if (!ReadAt(GetDataOffset(entry), packed.get(), content.compressedSize))
        return false;
    // Some writers leave the stream open after the last byte, so the size and the checksum decide.
    Inflater inflater(Inflater::Wrapper::None, out.data(), content.uncompressedSize + kSpareRoom);
    inflater.Feed({packed.get(), content.compressedSize}, true);
    return inflater.GetProduced() == content.uncompressedSize;
}

bool ZipArchive::ReadAt(uint64 offset, void* buffer, std::size_t size) const {
    for (std::size_t done = 0; done < size;) {
        const ssize_t count = Platform::RetryInterrupted([&] {
            return pread(mFile.Get(), static_cast<uint8*>(buffer) + done, size - done,
                         static_cast<off_t>(offset + done));
        });
        if (count <= 0)
            return false;
        done += count;
    }
    return true;
}

} // namespace Zorv::File
