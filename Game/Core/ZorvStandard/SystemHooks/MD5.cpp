/*
 * Computes a 16-byte digest of data that arrives in pieces of any length. The context holds all
 * that lasts between calls: the bit count, the four chaining words and a partly filled block.
 * MD5Init comes first, then the MD5Update calls, then MD5Final, which pads by calling MD5Update
 * itself. Length and digest are copied as they lie in memory, so the standard byte order depends
 * on a little-endian machine.
 */
#include "ZorvStandard/SystemHooks/MD5.h"

#include "ZorvStandard/ByteReader.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Zorv {
namespace {

constexpr uint_size kBlockSize = sizeof(MD5Context::buffer);
constexpr int kSteps = 64;

/// The additive constants are defined as the first 32 fractional bits of |sin(step + 1)|.
const std::array<uint32, kSteps>& SineTable() {
    // Computed once, at the first call. For step 0, |sin 1| is 0.84147, which times 2^32 and
    // truncated gives 0xD76AA478.
    static const auto table = [] {
        std::array<uint32, kSteps> values{};
        for (int step = 0; step < kSteps; ++step)
            values[step] = static_cast<uint32>(std::ldexp(std::fabs(std::sin(step + 1.0)), 32));
        return values;
    }();
    return table;
}

void Transform(MD5Context& context) {
    struct Round {
        int firstWord;
        int wordStride;
        int rotations[4];
    };
    static constexpr Round kRounds[] = {
        {0, 1, {7, 12, 17, 22}}, {1, 5, {5, 9, 14, 20}}, {5, 3, {4, 11, 16, 23}}, {0, 7, {6, 10, 15, 21}}};

    const auto words = ByteReader(context.buffer, kBlockSize).Read<std::array<uint32, 16>>();
    const auto& sines = SineTable();
    auto [a, b, c, d] = context.state;
    for (int step = 0; step < kSteps; ++step) {
        const Round& round = kRounds[step / 16];
        const uint32 mixes[] = {(b & c) | (~b & d), (d & b) | (~d & c), b ^ c ^ d, c ^ (b | ~d)};
        // `step` runs on across the rounds, since 16 strides vanish modulo 16: step 16 takes word
        // (1 + 80) % 16 = 1, and step 17 takes word 6.
        const uint32 word = words[(round.firstWord + round.wordStride * step) % 16];
        const uint32 next =
            b + std::rotl(a + mixes[step / 16] + sines[step] + word, round.rotations[step % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The block's result is added to the old state, not put in its place; this chains each block
    // to those before it.
    context.state[0] += a;
    context.state[1] += b;
    context.state[2] += c;
    context.state[3] += d;
}

uint64 BitCount(const MD5Context& context) {
    return std::bit_cast<uint64>(context.bitCount);
}

// The fill level follows from the bit count, so there is no second counter to keep in step: 1000
// bits are 125 bytes, of which 61 wait in the buffer.
uint_size BufferedBytes(const MD5Context& context) {
    return BitCount(context) / 8 % kBlockSize;
}

} // namespace

void MD5Init(MD5Context& context) {
    context = {{0, 0}, {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476}, {}, {}};
}

void MD5Update(MD5Context& context, const void* data, uint_size length) {
    // Read before the count moves on, as it is derived from the count. With 10 bytes waiting, 130
    // new ones go in as 54, 64 and 12, with a Transform after each of the first two.
    uint_size buffered = BufferedBytes(context);
    const uint64 bits = BitCount(context) + uint64{length} * 8;
    std::memcpy(context.bitCount, &bits, sizeof bits);

    for (const auto* bytes = static_cast<const uint8*>(data); length > 0; buffered = 0) {
        const uint_size count = std::min(length, kBlockSize - buffered);
        std::memcpy(context.buffer + buffered, bytes, count);
        bytes += count;
        length -= count;
        if (buffered + count == kBlockSize)
            Transform(context);
    }
}

void MD5Final(MD5Context& context) {
    static constexpr uint8 kPadding[kBlockSize] = {0x80};
    // Saved before the padding, which goes through MD5Update and raises the count.
    const uint64 bits = BitCount(context);
    // Pads by 1 to 64 bytes so that the 8 length bytes end a block: 60 waiting bytes get 60 more,
    // and 60 + 60 + 8 is 128. With 56 waiting, the padding is a full 64.
    MD5Update(context, kPadding, kBlockSize - (BufferedBytes(context) + sizeof bits) % kBlockSize);
    MD5Update(context, &bits, sizeof bits);
    std::memcpy(context.digest, context.state, sizeof context.digest);
}

void MD5ToHex(const uint8 digest[16], char out[33]) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (const uint8 byte : std::span(digest, 16)) {
        *out++ = kDigits[byte >> 4];
        *out++ = kDigits[byte & 0xF];
    }
    *out = '\0';
}

} // namespace Zorv
