#pragma once

#include "Support/Bytes.h"
#include "ZorvStandard/Types.h"

#include <zlib.h>

#include <string>
#include <string_view>

namespace Zorv::Testing {

inline std::string ZlibStream(std::string_view content) {
    uLongf size = compressBound(content.size());
    std::string stream(size, '\0');
    compress(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(content.data()),
             content.size());
    stream.resize(size);
    return stream;
}

/// An entry as it will be written, open to tampering.
struct ZipItem {
    static ZipItem Stored(std::string name, std::string_view content) {
        const auto size = static_cast<uint32>(content.size());
        const auto crc = static_cast<uint32>(crc32(0, reinterpret_cast<const Bytef*>(content.data()), size));
        return {std::move(name), 0, crc, size, size, std::string(content), {}};
    }

    static ZipItem Deflated(std::string name, std::string_view content) {
        ZipItem item = Stored(std::move(name), content);
        const std::string stream = ZlibStream(content);
        item.method = Z_DEFLATED;
        item.data = stream.substr(2, stream.size() - 6); // Without zlib's header and checksum.
        item.compressedSize = static_cast<uint32>(item.data.size());
        return item;
    }

    std::string name;
    uint16 method;
    uint32 crc;
    uint32 compressedSize;
    uint32 size;
    std::string data;
    std::string comment; ///< In the central directory.
    uint16 flags = 0;    ///< Of both headers.
};

/// Writes archives that no tool would, and large ones quickly.
class ZipBuilder {
public:
    ZipBuilder& Add(const ZipItem& item) {
        const std::string common =
            Pack(uint16{20}, item.flags, item.method, uint32{}, item.crc, item.compressedSize, item.size,
                 static_cast<uint16>(item.name.size()), uint16{});
        mDirectory += "PK\1\2" + Pack(uint16{20}) + common + Pack(static_cast<uint16>(item.comment.size())) +
                      std::string(8, '\0') + Pack(static_cast<uint32>(mEntries.size()));
        mDirectory += item.name + item.comment;
        mEntries += "PK\3\4" + common + item.name + item.data;
        ++mCount;
        return *this;
    }

    /// The local headers with their data, and nothing after them.
    const std::string& GetEntries() const { return mEntries; }

    /// The end record counts the entries in 16 bits, as writers without zip64 did: beyond 65,535 it wraps.
    std::string Build() const {
        return mEntries + mDirectory + "PK\5\6" +
               Pack(uint32{}, mCount, mCount, static_cast<uint32>(mDirectory.size()),
                    static_cast<uint32>(mEntries.size()), uint16{});
    }

private:
    std::string mEntries;
    std::string mDirectory;
    uint16 mCount = 0;
};

} // namespace Zorv::Testing
