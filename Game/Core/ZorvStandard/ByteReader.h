#pragma once

#include "ZorvStandard/Types.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

namespace Zorv {

static_assert(std::endian::native == std::endian::little, "Stored and transmitted values are little-endian");

/// The bounds-checked cursor through which all binary input is read. It does not own the bytes.
///
/// A step past the end yields zeros or an empty view and fails the reader for good, so a parser may read
/// a whole record and test Ok() once.
class ByteReader {
public:
    ByteReader(const void* data, std::size_t size) : mBytes(static_cast<const uint8*>(data), size) {}
    explicit ByteReader(std::span<const uint8> bytes) : mBytes(bytes) {}
    explicit ByteReader(std::string_view bytes) : ByteReader(bytes.data(), bytes.size()) {}

    bool Ok() const { return mOk; }
    std::size_t Position() const { return mPosition; }
    std::size_t Remaining() const { return mBytes.size() - mPosition; }

    /// Whether `count` items of `itemSize` bytes are left: the test to make before allocating for them.
    bool HasRoomFor(uint64 count, std::size_t itemSize) const {
        return mOk && count <= Remaining() / itemSize;
    }

    bool Seek(uint64 position) {
        if (!Require(position <= mBytes.size()))
            return false;
        mPosition = position;
        return true;
    }

    bool Skip(uint64 count) {
        ReadBytes(count);
        return mOk;
    }

    std::span<const uint8> ReadBytes(uint64 count) {
        if (!Require(count <= Remaining()))
            return {};
        mPosition += count;
        return mBytes.subspan(mPosition - count, count);
    }

    std::string_view ReadText(uint64 count) {
        const std::span<const uint8> bytes = ReadBytes(count);
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }

    /// The text up to the next NUL, which is skipped. Fails when there is none.
    std::string_view ReadTerminatedText() {
        const std::string_view rest(reinterpret_cast<const char*>(mBytes.data()) + mPosition, Remaining());
        const std::string_view text = ReadText(rest.find('\0'));
        Skip(1);
        return text;
    }

    /// A little-endian number, or a record of them, at any alignment.
    template <typename Value>
    Value Read() {
        static_assert(std::is_trivially_copyable_v<Value>);
        Value value{};
        if (const std::span<const uint8> bytes = ReadBytes(sizeof value); mOk)
            std::memcpy(&value, bytes.data(), sizeof value);
        return value;
    }

private:
    bool Require(bool condition) { return mOk = mOk && condition; }

    std::span<const uint8> mBytes;
    std::size_t mPosition = 0;
    bool mOk = true;
};

} // namespace Zorv
