// The text lines of map records, written into memory the caller has made
// room for: every field has a fixed width, so every line of a section has
// the same length and a section's text can be measured before it is made.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/map_format.h"

namespace wad::wadout {

// The characters of one record's line of the section, CR LF included
// (a section of records, not one of hex lines).
std::size_t record_line_length(const MapSectionFormat& section);

// Writes the lines of `records` whole records at `out`, record_line_length()
// characters each; returns where they end.
char* put_record_lines(const MapSectionFormat& section, const std::uint8_t* bytes, std::size_t records, char* out);

}  // namespace wad::wadout
