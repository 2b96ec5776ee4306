// Raw entry files of pictures, flats, sounds and music end with 0 to 3 zero
// bytes, so that their length is a multiple of 4.
#pragma once

#include <cstdint>
#include <vector>

namespace wad::rawgen {

// Appends the zero bytes.
inline void pad_to_four(std::vector<std::uint8_t>& data) { data.resize((data.size() + 3) / 4 * 4, 0); }

}  // namespace wad::rawgen
