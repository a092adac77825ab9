#pragma once

#include "ZorvStandard/Types.h"

// The value with its bytes in reverse order.

namespace Zorv {

constexpr uint8 ByteSwap(uint8 value) {
    return value;
}
constexpr uint16 ByteSwap(uint16 value) {
    return __builtin_bswap16(value);
}
constexpr uint32 ByteSwap(uint32 value) {
    return __builtin_bswap32(value);
}
constexpr uint64 ByteSwap(uint64 value) {
    return __builtin_bswap64(value);
}

} // namespace Zorv
