// The ten section writers of a text map file: each writes its header line and
// one text line per record of a map entry (hex lines for REJECT and BLOCKMAP),
// reading the entry in blocks and writing the text in blocks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/files.h"

namespace wad::wadout {

// Sixteen '0'/'1' characters, bit 15 first.
std::string attribute_string(std::uint16_t flags);

// Hex lines of the bytes: two upper-case digits per byte, 32 bytes per line,
// every line ending in CR LF.
std::string hex_lines(const std::uint8_t* bytes, std::size_t count);

// Writes the section of the map entry `name` (one of the ten map entry names)
// whose data starts at the archive's position. Only whole records are read;
// a remainder after the last whole record is left out. Returns false when the
// archive ended before the records did (the lines of the records that were
// there are written).
bool write_map_section(std::string_view name, InputFile& archive, std::int32_t size, OutputFile& out);

}  // namespace wad::wadout
