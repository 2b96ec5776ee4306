// The text of the ten sections of a text map file: a header line and one
// text line per record of a map entry (hex lines for REJECT and BLOCKMAP).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/map_format.h"

namespace wad::wadout {

// An entry of entry_size bytes may be written in pieces: this size (at most
// `most`, at least one line's bytes) cuts it at whole lines.
std::size_t map_section_piece_size(const MapSectionFormat& section, std::int32_t entry_size, std::size_t most);

// The text of one piece of the entry (of entry_size bytes), held in memory:
// the header line for the first piece, then the piece's lines. The pieces'
// texts in order are the section's text.
std::string map_section_text(const MapSectionFormat& section, std::int32_t entry_size,
                             std::span<const std::uint8_t> piece, bool first);
}  // namespace wad::wadout
