// OpenSSL's Blowfish, which judges ours, is only deprecated.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "ZorvCrypto/Blowfish.h"

#include <gtest/gtest.h>
#include <openssl/blowfish.h>

#include <algorithm>
#include <random>

namespace Zorv {
namespace {

using Bytes = std::vector<uint8>;

Bytes FromHex(const std::string& digits) {
    Bytes bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(static_cast<uint8>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

/// Encrypts the whole blocks of `data` and keeps the rest.
Bytes EncryptWithOpenSSL(const Bytes& key, const uint32* ivWords, uint32 mode, Bytes data) {
    BF_KEY schedule;
    BF_set_key(&schedule, static_cast<int>(std::min<std::size_t>(key.size(), 56)), key.data());
    uint8 iv[8];
    for (int i = 0; i < 8; ++i)
        iv[i] = static_cast<uint8>(ivWords[i / 4] >> (24 - 8 * (i % 4)));

    const long length = std::ssize(data) / 8 * 8;
    int position = 0;
    if (mode == 1) {
        BF_cbc_encrypt(data.data(), data.data(), length, &schedule, iv, BF_ENCRYPT);
    } else if (mode == 2) {
        BF_cfb64_encrypt(data.data(), data.data(), length, &schedule, iv, &position, BF_ENCRYPT);
    } else {
        for (long i = 0; i < length; i += 8)
            BF_ecb_encrypt(&data[i], &data[i], &schedule, BF_ENCRYPT);
    }
    return data;
}

TEST(Blowfish, MatchesThePublishedVectors) {
    const char* const chainKey = "0123456789ABCDEFF0E1D2C3B4A59687";
    const char* const chainText = "37363534333231204E6F77206973207468652074696D6520";
    const uint32 iv[] = {0xFEDCBA98, 0x76543210};
    const struct {
        const char* key;
        uint32 mode;
        const char* plain;
        const char* cipher;
    } vectors[] = {
        {"0000000000000000", Blowfish::kECB, "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", Blowfish::kECB, "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", Blowfish::kECB, "1000000000000001", "7D856F9A613063F2"},
        {"0123456789ABCDEF", Blowfish::kECB, "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", Blowfish::kECB, "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"F0", Blowfish::kECB, "FEDCBA9876543210", "F9AD597C49DB005E"},
        {chainKey, Blowfish::kCBC, chainText, "6B77B4D63006DEE605B156E27403979358DEB9E7154616D9"},
        {chainKey, Blowfish::kCFB, chainText, "E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200"},
    };
    for (const auto& vector : vectors) {
        const Bytes key = FromHex(vector.key);
        const Blowfish cipher(key.data(), key.size(), iv);
        Bytes data = FromHex(vector.plain);
        cipher.Encrypt(data.data(), data.size(), vector.mode);
        EXPECT_EQ(data, FromHex(vector.cipher)) << vector.cipher;
        cipher.Decrypt(data.data(), data.size(), vector.mode);
        EXPECT_EQ(data, FromHex(vector.plain)) << vector.cipher;
    }

    const Blowfish cipher("abcdefghijklmnopqrstuvwxyz", 26, iv);
    std::array<uint32, 2> block = {0x424C4F57, 0x46495348};
    cipher.EncryptBlock(block.data());
    EXPECT_EQ(block, (std::array{0x324ED0FEu, 0xF413A203u}));
    cipher.DecryptBlock(block.data());
    EXPECT_EQ(block, (std::array{0x424C4F57u, 0x46495348u}));
}

TEST(Blowfish, AgreesWithOpenSSLForEveryModeKeySizeAndLength) {
    std::mt19937 random(1);
    const auto randomBytes = [&](std::size_t count) {
        Bytes bytes(count);
        std::ranges::generate(bytes, [&] { return static_cast<uint8>(random()); });
        return bytes;
    };

    for (std::size_t length = 0; length < 160; ++length) {
        const Bytes key = randomBytes(1 + length % 71);
        const uint32 iv[] = {static_cast<uint32>(random()), static_cast<uint32>(random())};
        const Blowfish cipher(key.data(), key.size(), iv);
        for (const uint32 mode : {0, 1, 2, 7}) {
            SCOPED_TRACE(testing::Message() << "length " << length << ", mode " << mode);
            const Bytes plain = randomBytes(length);
            const Bytes expected = EncryptWithOpenSSL(key, iv, mode, plain);

            Bytes inPlace = plain;
            cipher.Encrypt(inPlace.data(), length, mode);
            ASSERT_EQ(inPlace, expected);
            cipher.Decrypt(inPlace.data(), length, mode);
            ASSERT_EQ(inPlace, plain);

            const auto withUnwrittenTail = [&](Bytes bytes) {
                bytes.resize(length / 8 * 8);
                bytes.resize(length, 0xEE);
                return bytes;
            };
            Bytes output(length, 0xEE);
            cipher.Encrypt(plain.data(), output.data(), length, mode);
            ASSERT_EQ(output, withUnwrittenTail(expected));
            cipher.Decrypt(expected.data(), output.data(), length, mode);
            ASSERT_EQ(output, withUnwrittenTail(plain));
        }
    }
}

TEST(Blowfish, RefusesAnEmptyKey) {
    const uint32 iv[2] = {};
    EXPECT_THROW(Blowfish(nullptr, 0, iv), std::invalid_argument);
}

} // namespace
} // namespace Zorv
