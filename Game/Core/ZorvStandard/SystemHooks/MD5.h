#pragma once

#include "ZorvStandard/Types.h"

// The MD5 digest of RFC 1321: for recognising content, not for security.

namespace Zorv {

struct MD5Context {
    uint32 bitCount[2]; ///< Low word first.
    uint32 state[4];
    uint8 buffer[64];
    uint8 digest[16]; ///< Filled by MD5Final.
};

void MD5Init(MD5Context& context);
void MD5Update(MD5Context& context, const void* data, uint_size length);
/// Afterwards the context takes no more data until MD5Init.
void MD5Final(MD5Context& context);

/// 32 upper-case hexadecimal digits and a terminator.
void MD5ToHex(const uint8 digest[16], char out[33]);

} // namespace Zorv
