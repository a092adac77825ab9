/*
 * Turns the channels into text, red first although blue is stored first, and leaves alpha out.
 */
#include "ZorvMath/Colors/PackedColor.h"

namespace Zorv {

std::string PackedColor::ToHexString() const {
    return ByteToHexString(r) + ByteToHexString(g) + ByteToHexString(b);
}

std::string PackedColor::ToDecimalString() const {
    return std::to_string(r) + ' ' + std::to_string(g) + ' ' + std::to_string(b);
}

std::string ByteToHexString(uint8 value) {
    constexpr char kDigits[] = "0123456789abcdef";
    // 26 splits into 1 and 10, which gives "1a".
    return {kDigits[value >> 4], kDigits[value & 0xF]};
}

} // namespace Zorv
