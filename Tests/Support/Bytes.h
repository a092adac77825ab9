#pragma once

#include <random>
#include <string>

namespace Zorv::Testing {

/// The bytes of the numbers, little-endian, one after the other.
template <typename... Numbers>
std::string Pack(Numbers... numbers) {
    std::string bytes;
    (bytes.append(reinterpret_cast<const char*>(&numbers), sizeof numbers), ...);
    return bytes;
}

/// The bytes with the number written over those at `offset`.
template <typename Number>
std::string Patched(std::string bytes, std::size_t offset, Number value) {
    return bytes.replace(offset, sizeof value, reinterpret_cast<const char*>(&value), sizeof value);
}

/// Bytes below `range`, always the same for one size. With the default they do not compress.
inline std::string RandomBytes(std::size_t size, unsigned range = 256) {
    std::minstd_rand random(size + 1);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>((random() >> 8) % range);
    return bytes;
}

} // namespace Zorv::Testing
