#include "ZorvCrypto/Blowfish.h"

#include "ZorvCrypto/BlowfishTables.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <stdexcept>

#include <arpa/inet.h>

namespace Zorv {
namespace {

constexpr std::size_t kRounds = 16;

/// A round mostly waits for its table reads. This many independent blocks fill those waits and still fit
/// the registers.
constexpr std::size_t kInterleaved = 4;

} // namespace

inline Blowfish::Block Blowfish::Block::Load(const uint8* bytes) {
    uint32 words[2];
    std::memcpy(words, bytes, kBlockSize);
    return {ntohl(words[0]), ntohl(words[1])};
}

inline void Blowfish::Block::Store(uint8* bytes) const {
    const uint32 words[] = {htonl(left), htonl(right)};
    std::memcpy(bytes, words, kBlockSize);
}

inline uint32 Blowfish::Feistel(uint32 half) const {
    const auto box = [&](std::size_t number) { return mS[256 * number + (half >> (24 - 8 * number) & 255)]; };
    return ((box(0) + box(1)) ^ box(2)) + box(3);
}

template <Blowfish::Direction kDirection, std::size_t kCount>
[[gnu::always_inline]] inline std::array<Blowfish::Block, kCount>
Blowfish::Cipher(std::array<Block, kCount> blocks) const {
    const auto key = [&](std::size_t i) {
        return mP[kDirection == Direction::Encrypt ? i : kRounds + 1 - i];
    };

    for (Block& block : blocks)
        block.left ^= key(0);
#pragma GCC unroll 16
    for (std::size_t round = 1; round <= kRounds; ++round) {
        for (Block& block : blocks)
            block = {block.right ^ key(round) ^ Feistel(block.left), block.left};
    }
    for (Block& block : blocks)
        block = {block.right ^ key(kRounds + 1), block.left};
    return blocks;
}

/// Takes `kCount` blocks at a time, and then the rest singly.
template <Blowfish::Direction kDirection, Blowfish::Mode kMode, std::size_t kCount>
void Blowfish::ProcessGroups(const uint8* input, uint8* output, std::size_t length, Block chain) const {
    constexpr std::size_t kGroupSize = kCount * kBlockSize;
    constexpr bool kEncrypts = kDirection == Direction::Encrypt;
    static_assert(kCount == 1 || kMode == kECB || !kEncrypts,
                  "Each block needs the result of the one before");

    for (; length >= kGroupSize; length -= kGroupSize, input += kGroupSize, output += kGroupSize) {
        // Every mode is Cipher(fed) ^ mask.
        std::array<Block, kCount> fed;
        std::array<Block, kCount> mask{};
        for (std::size_t i = 0; i < kCount; ++i) {
            const Block in = Block::Load(input + i * kBlockSize);
            if constexpr (kMode == kECB) {
                fed[i] = in;
            } else if constexpr (kMode == kCFB) {
                fed[i] = chain;
                mask[i] = in;
            } else if constexpr (kEncrypts) {
                fed[i] = in ^ chain;
            } else {
                fed[i] = in;
                mask[i] = chain;
            }
            chain = in;
        }

        const auto ciphered = Cipher<(kMode == kCFB ? Direction::Encrypt : kDirection)>(fed);
        for (std::size_t i = 0; i < kCount; ++i) {
            const Block out = ciphered[i] ^ mask[i];
            out.Store(output + i * kBlockSize);
            if constexpr (kEncrypts)
                chain = out;
        }
    }
    if constexpr (kCount > 1)
        ProcessGroups<kDirection, kMode, 1>(input, output, length, chain);
}

template <Blowfish::Direction kDirection>
void Blowfish::Process(const void* input, void* output, std::size_t length, uint32 mode) const {
    constexpr std::size_t kChained = kDirection == Direction::Encrypt ? 1 : kInterleaved;
    const auto* from = static_cast<const uint8*>(input);
    auto* to = static_cast<uint8*>(output);

    if (mode == kCBC)
        ProcessGroups<kDirection, kCBC, kChained>(from, to, length, mCurrentChain);
    else if (mode == kCFB)
        ProcessGroups<kDirection, kCFB, kChained>(from, to, length, mCurrentChain);
    else
        ProcessGroups<kDirection, kECB, kInterleaved>(from, to, length, mCurrentChain);
}

Blowfish::Blowfish(const void* key, std::size_t keyLength, const uint32* iv)
    : mInitialChain{iv[0], iv[1]},
      mCurrentChain(mInitialChain),
      mP(kBlowfishInitialP),
      mS(kBlowfishInitialS) {
    if (keyLength == 0)
        throw std::invalid_argument("A Blowfish key must not be empty");

    const std::span keyBytes(static_cast<const uint8*>(key), std::min(keyLength, kMaxKeySize));
    for (std::size_t i = 0; i < sizeof mP; ++i)
        mP[i / 4] ^= uint32{keyBytes[i % keyBytes.size()]} << (24 - 8 * (i % 4));

    uint32 block[2] = {};
    for (const std::span<uint32> table : {std::span<uint32>(mP), std::span<uint32>(mS)}) {
        for (std::size_t i = 0; i < table.size(); i += 2) {
            EncryptBlock(block);
            std::ranges::copy(block, &table[i]);
        }
    }
}

void Blowfish::EncryptBlock(uint32* block) const {
    const Block result = Cipher<Direction::Encrypt, 1>({Block{block[0], block[1]}})[0];
    block[0] = result.left;
    block[1] = result.right;
}

void Blowfish::DecryptBlock(uint32* block) const {
    const Block result = Cipher<Direction::Decrypt, 1>({Block{block[0], block[1]}})[0];
    block[0] = result.left;
    block[1] = result.right;
}

void Blowfish::Encrypt(void* buffer, std::size_t length, uint32 mode) const {
    Encrypt(buffer, buffer, length, mode);
}

void Blowfish::Decrypt(void* buffer, std::size_t length, uint32 mode) const {
    Decrypt(buffer, buffer, length, mode);
}

void Blowfish::Encrypt(const void* input, void* output, std::size_t length, uint32 mode) const {
    Process<Direction::Encrypt>(input, output, length, mode);
}

void Blowfish::Decrypt(const void* input, void* output, std::size_t length, uint32 mode) const {
    Process<Direction::Decrypt>(input, output, length, mode);
}

} // namespace Zorv
