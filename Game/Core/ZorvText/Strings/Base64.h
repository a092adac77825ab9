#pragma once

#include <string>
#include <vector>

// Base64 in the standard alphabet of RFC 4648.

namespace Zorv {

/// Padded with "=", without line breaks.
std::string Base64Encode(const unsigned char* bytes, unsigned int length);

// Decoding never fails and needs no padding. It ends at the first character that is not a letter or digit (by
// the C library's locale), "+" or "/": also at a line break. `out` is replaced, and may be the text itself.

void Base64Decode(std::vector<unsigned char>& out, const std::vector<unsigned char>& text);
void Base64Decode(std::vector<unsigned char>& out, const std::string& text);
std::string Base64DecodeString(const std::string& text);

} // namespace Zorv
