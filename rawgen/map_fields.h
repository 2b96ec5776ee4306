// The two text fields of map records that are not numbers: the attribute
// string (16 characters '0'/'1', bit 15 first) and the 8-byte texture name.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace wad::rawgen {

// Character k that is '1' sets bit 15 - k; only the first 16 count.
std::uint16_t attribute_bits(std::string_view text);

// Zero-filled, trailing spaces dropped, at most the first 8 characters.
std::array<std::uint8_t, 8> name_field(std::string_view text);

}  // namespace wad::rawgen
