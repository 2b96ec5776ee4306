// The ten section writers of a text map file: each writes its header line and
// one text line per record of a map entry (hex lines for REJECT and BLOCKMAP),
// reading the entry in blocks and writing the text in blocks.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/files.h"
#include "common/map_format.h"

namespace wad::wadout {

// Writes the section of a map entry of `size` bytes at `position` of the
// archive: a line per record, or, for a size that is no whole number of
// records, hex lines of every byte under the section's hex form header.
// Returns false when the archive ended before the entry did (the lines of
// what was there are written). From a byte `from` at a line's start (where
// pieces made elsewhere ended), only the lines from there are written.
bool write_map_section(const MapSectionFormat& section, InputFile& archive, std::int32_t position, std::int32_t size,
                       OutputFile& out, std::int32_t from = 0);

// An entry of entry_size bytes may be written in pieces: this size (at most
// `most`, at least one line's bytes) cuts it at whole lines.
std::size_t map_section_piece_size(const MapSectionFormat& section, std::int32_t entry_size, std::size_t most);

// The text of one piece of the entry (of entry_size bytes), held in memory:
// the header line for the first piece, then the piece's lines. The pieces'
// texts in order are the section's text.
std::string map_section_text(const MapSectionFormat& section, std::int32_t entry_size,
                             std::span<const std::uint8_t> piece, bool first);
// The length of that text, for `count` bytes of the entry.
std::size_t map_section_text_size(const MapSectionFormat& section, std::int32_t entry_size, std::size_t count,
                                  bool first);

}  // namespace wad::wadout
