#pragma once

#include "ZorvPlatform/Descriptor.h"
#include "ZorvStandard/Types.h"

#include <optional>
#include <string>
#include <vector>

namespace Zorv::File {

/// What the central record and the local header of an entry must agree on.
struct ZipContentInfo {
    uint32 method = 0;
    uint32 crc = 0;
    uint32 compressedSize = 0;
    uint32 uncompressedSize = 0;

    bool operator==(const ZipContentInfo&) const = default;
};

struct ZipEntry {
    uint32 localHeaderOffset = 0;
    mutable uint32 dataOffset = 0; ///< 0 until it is known. Read it with ZipArchive::GetDataOffset.
    ZipContentInfo content;
    std::string name; ///< As stored.
};

/// The end of the central directory, after its signature.
struct [[gnu::packed]] ZipEndRecord {
    uint16 disk;
    uint16 directoryDisk;
    uint16 entriesOnDisk;
    uint16 totalEntries;
    uint32 directorySize;
    uint32 directoryOffset;
    uint16 commentLength;
};
static_assert(sizeof(ZipEndRecord) == 18);

/// One open zip file; Docs/Formats.md says what is read of it. Any number of threads may use the const
/// functions at once.
class ZipArchive {
public:
    static constexpr uint32 kMaxEntries = 0x10000;

    /// Reads the list of entries; call it once. False, with no entries, for a file that cannot be read, does
    /// not start with "PK", has 4 GiB or more, has zip64 records, or has a central directory and more than
    /// kMaxEntries entries; and, when its local headers have to be followed, for a header whose sizes follow
    /// its data. Of a damaged list, the entries before the damage are kept, and of local headers that no
    /// central directory follows, the first kMaxEntries.
    bool Open(const char* path);
    /// The entries stay listed, but can no longer be read.
    void Close() { mFile.Reset(); }

    const std::string& GetPath() const { return mPath; }
    const std::vector<ZipEntry>& GetEntries() const { return mEntries; }

    /// Where the entry's data starts, or 0 when its local header is missing or tells another story.
    uint32 GetDataOffset(const ZipEntry& entry) const;

    /// Puts the entry's content at the start of `out`, which grows as needed, and returns its size. 0 when
    /// there is no such entry, or it cannot be unpacked or fails its checksum.
    uint32 ReadEntry(uint32 index, std::vector<uint8>& out) const;

private:
    struct LocalHeader;
    struct FoundEndRecord {
        ZipEndRecord record;
        uint32 offset; ///< Of its signature, within the file.
    };

    std::optional<FoundEndRecord> FindEndRecord() const;
    /// Whether a zip64 locator comes right before the end record at `endOffset`.
    bool HasZip64Locator(uint32 endOffset) const;
    /// These two read the entries, and return false when the archive is to be refused.
    bool ReadCentralDirectory(const ZipEndRecord& end);
    bool ScanLocalHeaders();
    /// Where the central records that start at `offset` end, or nullopt when none starts there.
    std::optional<uint64> SkipCentralRecords(uint64 offset) const;
    bool HasSignatureAt(uint64 offset, std::string_view signature) const;
    void AddEntry(ZipEntry entry);

    std::optional<LocalHeader> ReadLocalHeader(uint64 offset) const;
    bool InflateEntry(const ZipEntry& entry, std::vector<uint8>& out) const;

    /// False unless all bytes come. It moves no file position, which is what lets threads share the file.
    bool ReadAt(uint64 offset, void* buffer, std::size_t size) const;

    Platform::UniqueDescriptor mFile;
    uint32 mFileSize = 0;
    std::string mPath;
    std::vector<ZipEntry> mEntries;
};

} // namespace Zorv::File
