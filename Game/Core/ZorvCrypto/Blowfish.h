#pragma once

#include "ZorvStandard/Types.h"

#include <array>
#include <cstddef>

namespace Zorv {

/// The Blowfish cipher under one key and IV. Nothing changes it after construction, so threads may share it.
///
/// A block of 8 bytes is two words, left first, each with its most significant byte first.
class Blowfish {
public:
    /// Any other value means ECB too.
    enum Mode : uint32 { kECB = 0, kCBC = 1, kCFB = 2 };

    static constexpr std::size_t kBlockSize = 8;
    static constexpr std::size_t kMaxKeySize = 56;

    /// A longer key is cut to kMaxKeySize; an empty one throws `std::invalid_argument`. `iv` is the left and
    /// the right word as numbers, so on this machine its bytes in memory are not in a block's order.
    Blowfish(const void* key, std::size_t keyLength, const uint32* iv);

    /// The two words of one block, in place.
    void EncryptBlock(uint32* block) const;
    void DecryptBlock(uint32* block) const;

    // Whole blocks only: the last `length % 8` bytes are neither read nor written. Every call starts from the
    // IV. `input` and `output` are the same or do not overlap.

    void Encrypt(void* buffer, std::size_t length, uint32 mode) const;
    void Decrypt(void* buffer, std::size_t length, uint32 mode) const;
    void Encrypt(const void* input, void* output, std::size_t length, uint32 mode) const;
    void Decrypt(const void* input, void* output, std::size_t length, uint32 mode) const;

private:
    enum class Direction { Encrypt, Decrypt };

    struct Block {
        uint32 left;
        uint32 right;

        static Block Load(const uint8* bytes);
        void Store(uint8* bytes) const;
        Block operator^(Block other) const { return {left ^ other.left, right ^ other.right}; }
    };

    uint32 Feistel(uint32 half) const;
    template <Direction kDirection, std::size_t kCount>
    std::array<Block, kCount> Cipher(std::array<Block, kCount> blocks) const;

    template <Direction kDirection>
    void Process(const void* input, void* output, std::size_t length, uint32 mode) const;
    template <Direction kDirection, Mode kMode, std::size_t kCount>
    void ProcessGroups(const uint8* input, uint8* output, std::size_t length, Block chain) const;

    Block mInitialChain;
    Block mCurrentChain; ///< Where each call starts.
    std::array<uint32, 18> mP;
    std::array<uint32, 4 * 256> mS;
};

} // namespace Zorv
