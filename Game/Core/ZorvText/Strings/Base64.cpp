#include "ZorvText/Strings/Base64.h"

#include "ZorvStandard/Types.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace Zorv {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8 kNotInAlphabet = 255;

constexpr std::array<uint8, 256> kIndexOf = [] {
    std::array<uint8, 256> indices{};
    indices.fill(kNotInAlphabet);
    for (uint8 index = 0; const char c : kAlphabet)
        indices[static_cast<uint8>(c)] = index++;
    return indices;
}();

bool IsAccepted(uint8 c) {
    return kIndexOf[c] != kNotInAlphabet || std::isalnum(c);
}

template <typename Bytes, typename Text>
Bytes Decode(const Text& text) {
    const std::size_t length = std::find_if_not(text.begin(), text.end(), IsAccepted) - text.begin();
    Bytes bytes;
    bytes.reserve(length / 4 * 3 + 2);
    for (std::size_t start = 0; start < length; start += 4) {
        const std::size_t count = std::min<std::size_t>(length - start, 4);
        uint8 i[4] = {};
        for (std::size_t n = 0; n < count; ++n)
            i[n] = kIndexOf[static_cast<uint8>(text[start + n])];
        const int group[] = {i[0] << 2 | (i[1] >> 4 & 3), i[1] << 4 | (i[2] >> 2 & 15), i[2] << 6 | i[3]};
        for (std::size_t n = 0; n + 1 < count; ++n)
            bytes.push_back(static_cast<typename Bytes::value_type>(group[n]));
    }
    return bytes;
}

} // namespace

std::string Base64Encode(const unsigned char* bytes, unsigned int length) {
    std::string text;
    text.reserve((std::size_t{length} + 2) / 3 * 4);
    for (std::size_t start = 0; start < length; start += 3) {
        const std::size_t count = std::min<std::size_t>(length - start, 3);
        uint32 group = 0;
        for (std::size_t n = 0; n < count; ++n)
            group |= uint32{bytes[start + n]} << (16 - 8 * n);
        for (std::size_t n = 0; n < 4; ++n)
            text += n <= count ? kAlphabet[group >> (18 - 6 * n) & 63] : '=';
    }
    return text;
}

void Base64Decode(std::vector<unsigned char>& out, const std::vector<unsigned char>& text) {
    out = Decode<std::vector<unsigned char>>(text);
}

void Base64Decode(std::vector<unsigned char>& out, const std::string& text) {
    out = Decode<std::vector<unsigned char>>(text);
}

std::string Base64DecodeString(const std::string& text) {
    return Decode<std::string>(text);
}

} // namespace Zorv
