// Turns map entry records into text lines (fixed-width numbers, texture
// names, attribute strings) and REJECT/BLOCKMAP bytes into hex lines.
#include "wadout/map_records.h"

#include <algorithm>

#include "wadout/record_lines.h"

namespace wad::wadout {

namespace {

// A size that is no whole number of records (extended nodes, another map
// format) would lose its tail as records: all of it goes as hex, under the
// hex form of the header.
bool in_hex_form(const MapSectionFormat& section, std::int32_t entry_size) {
    return entry_size > 0 && !section.hex_lines() && entry_size % static_cast<std::int32_t>(section.record_size) != 0;
}

bool as_hex_lines(const MapSectionFormat& section, std::int32_t entry_size) {
    return section.hex_lines() || in_hex_form(section, entry_size);
}

std::string header_line(const MapSectionFormat& section, std::int32_t entry_size) {
    return in_hex_form(section, entry_size) ? hex_form_header(section) : std::string(section.header_line);
}

}  // namespace

std::size_t map_section_piece_size(const MapSectionFormat& section, std::int32_t entry_size, std::size_t most) {
    const std::size_t line = as_hex_lines(section, entry_size) ? kHexBytesPerLine : section.record_size;
    return std::max(line, most / line * line);
}

namespace {

// The length of the lines of `count` bytes of the entry, the header left out.
std::size_t lines_length(const MapSectionFormat& section, std::int32_t entry_size, std::size_t count) {
    if (as_hex_lines(section, entry_size)) return hex_lines_length(count);
    return count / section.record_size * record_line_length(section);
}

}  // namespace

std::string map_section_text(const MapSectionFormat& section, std::int32_t entry_size,
                             std::span<const std::uint8_t> piece, bool first) {
    // Made to measure and written in place: the texts held at once are most
    // of the export's memory.
    const std::string header = first ? header_line(section, entry_size) + "\r\n" : std::string();
    std::string text(header.size() + lines_length(section, entry_size, piece.size()), '\0');
    char* out = std::copy(header.begin(), header.end(), text.data());
    if (as_hex_lines(section, entry_size))
        put_hex_lines(piece.data(), piece.size(), out);
    else
        put_record_lines(section, piece.data(), piece.size() / section.record_size, out);
    return text;
}

}  // namespace wad::wadout
