#include "ZorvPlatform/CrcFolding.h"

#if defined(__x86_64__)

#include <cstring>

#include <wmmintrin.h>

namespace Zorv::Platform {
namespace {

constexpr std::size_t kBlockSize = sizeof(CrcBlock);

/// x to that power, modulo the CRC's polynomial, in the CRC's reversed bit order. A product of reversed
/// numbers comes out one bit low, which the shift makes up for.
consteval long long PowerOfX(int exponent) {
    std::uint32_t power = 0x80000000;
    for (int i = 0; i < exponent; ++i)
        power = (power >> 1) ^ (power & 1 ? 0xEDB88320 : 0);
    return static_cast<long long>(power) << 1;
}

[[gnu::target("pclmul")]] void Fold(std::span<const std::uint8_t> blocks, CrcBlock& folded) {
    // Multiplying by these moves the two halves of a lane one block on, without changing the remainder.
    const __m128i factors = _mm_set_epi64x(PowerOfX(kBlockSize * 8 - 32), PowerOfX(kBlockSize * 8 + 32));
    // The CRC begins by inverting 32 bits. That is done here for the input, and undone for the result.
    const __m128i inversion = _mm_cvtsi32_si128(-1);

    __m128i lanes[kBlockSize / sizeof(__m128i)];
    std::memcpy(lanes, blocks.data(), kBlockSize);
    lanes[0] ^= inversion;
    for (std::size_t offset = kBlockSize; offset < blocks.size();) {
        for (__m128i& lane : lanes) {
            lane = _mm_clmulepi64_si128(lane, factors, 0x00) ^ _mm_clmulepi64_si128(lane, factors, 0x11) ^
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(&blocks[offset]));
            offset += sizeof lane;
        }
    }
    lanes[0] ^= inversion;
    std::memcpy(folded.data(), lanes, kBlockSize);
}

} // namespace

std::size_t FoldForCrc32(std::span<const std::uint8_t> bytes, CrcBlock& folded) {
    const std::size_t count = __builtin_cpu_supports("pclmul") ? bytes.size() / kBlockSize * kBlockSize : 0;
    if (count > 0)
        Fold(bytes.first(count), folded);
    return count;
}

} // namespace Zorv::Platform

#else

std::size_t Zorv::Platform::FoldForCrc32(std::span<const std::uint8_t>, CrcBlock&) {
    return 0;
}

#endif
