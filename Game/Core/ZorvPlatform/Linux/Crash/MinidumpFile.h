#pragma once

#include "ZorvPlatform/Linux/Crash/MinidumpFormat.h"

#include <cstddef>
#include <string_view>

namespace Zorv::Platform::Minidump {

/// A dump while it is being written. The program's memory is only ever read by the kernel, which answers a
/// bad address with an error and not with a second fault. Once a record could not be written, no other is.
class File {
public:
    explicit File(int descriptor) : mDescriptor(descriptor) {}

    /// Makes room at the end, on a multiple of eight.
    Location Reserve(std::size_t size);

    template <typename Record>
    void Put(std::size_t position, const Record& record) {
        PutBytes(position, &record, sizeof record);
    }

    template <typename Record>
    Location Append(const Record& record) {
        return AppendBytes(&record, sizeof record);
    }

    Location AppendBytes(const void* bytes, std::size_t size);

    /// Stores UTF-8 as the format's counted UTF-16, and returns its position.
    std::uint32_t AppendText(std::string_view text);

    /// Copies the program's memory, as far as it can be read.
    MemoryRange AppendMemory(std::uint64_t address, std::size_t size);

    /// Reads the program's memory by way of the file's unused end. False when it cannot be read.
    bool Peek(std::uint64_t address, void* out, std::size_t size) const;

    /// Cuts the file to what has been reserved.
    void Trim();

private:
    void PutBytes(std::size_t position, const void* bytes, std::size_t size);

    int mDescriptor;
    std::size_t mEnd = 0;
    bool mIntact = true;
};

/// A stream that is a count and that many records. What the records point at may be appended meanwhile.
template <typename Record>
class List {
public:
    List(File& file, std::uint32_t capacity)
        : mFile(file), mCapacity(capacity), mPosition(file.Reserve(SizeOf(capacity)).position) {}

    /// Drops a record for which there is no room.
    void Add(const Record& record) {
        if (mCount < mCapacity)
            mFile.Put(mPosition + SizeOf(mCount++), record);
    }

    Location Finish() {
        mFile.Put(mPosition, mCount);
        return {static_cast<std::uint32_t>(SizeOf(mCount)), mPosition};
    }

private:
    static std::size_t SizeOf(std::uint32_t count) { return sizeof count + count * sizeof(Record); }

    File& mFile;
    const std::uint32_t mCapacity;
    const std::uint32_t mPosition;
    std::uint32_t mCount = 0;
};

} // namespace Zorv::Platform::Minidump
