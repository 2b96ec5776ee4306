// The map's ten data entries as the programs know them: one table of their
// names, section header lines, record sizes and field letters, the map text's
// field forms (attribute string, 8-byte name, hex lines) in both directions,
// and the 80-byte section table that opens a map raw entry file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "common/little_endian.h"

namespace wad {

inline constexpr std::size_t kMapSlots = 10;

struct MapSectionFormat {
    std::string_view name;         // the entry's name
    std::string_view header_line;  // as the text map writes it; begins with the header text
    std::size_t record_size;       // bytes per record (1 for the sections of hex lines)
    // One letter per field, in record order: 'd' a 16-bit number, 'a' a
    // 16-bit flags word written as an attribute string, 'n' an 8-byte name.
    // Empty for the sections written as hex lines.
    std::string_view letters;
    std::size_t slot;  // place in the section table and in the map's entry order

    // The header text: the header line up to its ']', e.g. "[THINGS]".
    constexpr std::string_view header() const { return header_line.substr(0, header_line.find(']') + 1); }
    constexpr bool hex_lines() const { return letters.empty(); }
};

// In slot order, the order of a map's entries after its marker.
inline constexpr std::array<MapSectionFormat, kMapSlots> kMapSectionFormats{{
    {"THINGS", "[THINGS] FORMAT: X, Y, ANGLE, TYPE, ATTRIBUTES", 10, "dddda", 0},
    {"LINEDEFS", "[LINEDEFS] FORMAT: FROM VERTEX, TO VERTEX, ATTRIBUTES, TYPE, TAG, RIGHT SIDEDEF, LEFT SIDEDEF", 14,
     "ddadddd", 1},
    {"SIDEDEFS", "[SIDEDEFS] FORMAT: X, Y, UPPER TEXTURE, LOWER TEXTURE, FULL TEXTURE, FACING SECTOR", 30, "ddnnnd",
     2},
    {"VERTEXES", "[VERTEXES] FORMAT: X, Y", 4, "dd", 3},
    {"SEGS", "[SEGS] FORMAT: FROM VERTEX, TO VERTEX, ANGLE, LINEDEF, DIRECTION, OFFSET", 12, "dddddd", 4},
    {"SSECTORS", "[SSECTORS] FORMAT: SEG COUNT, SEG START", 4, "dd", 5},
    {"NODES",
     "[NODES] FORMAT: X, Y, DX, DY, RIGHT: Y_UPP,Y_LOW,X_LOW,X_UPP LEFT: Y_UPP,Y_LOW,X_LOW,X_UPP, RT_CHILD,LF_CHILD",
     28, "dddddddddddddd", 6},
    {"SECTORS",
     "[SECTORS] FORMAT: FLOOR HEIGHT, CEILING HEIGHT, FLOOR TEXTURE, CEILING TEXTURE, BRIGHTNESS, SPECIAL, TAG", 26,
     "ddnnddd", 7},
    {"REJECT", "[REJECT]", 1, "", 8},
    {"BLOCKMAP", "[BLOCKMAP]", 1, "", 9},
}};

// The line that ends a text map file.
inline constexpr std::string_view kMapEnd = "[END]";

// A record section whose size is no whole number of its records is written
// as hex lines under its header text followed by this mark, so that every
// byte comes back.
inline constexpr std::string_view kHexFormMark = " HEX";
std::string hex_form_header(const MapSectionFormat& section);
// True when the line is that header: the header text, the mark, then only
// blanks, tabs and line ends.
bool is_hex_form_header(std::string_view line, const MapSectionFormat& section);

// Entries that maps carry after their ten (the text map has no room for
// them): Hexen's BEHAVIOR and SCRIPTS, Strife's DIALOGUE, compressed ZNODES.
inline constexpr std::array<std::string_view, 4> kMapTrailingEntries = {"BEHAVIOR", "SCRIPTS", "DIALOGUE", "ZNODES"};

// Whether an entry after a map's ten belongs to the map: those above, and
// the GL nodes of a node builder (GL_MAP05, GL_VERT, GL_SEGS, GL_SSECT,
// GL_NODES, GL_PVS: every name that begins with GL_).
bool is_map_trailing_entry(std::string_view name);

// The format of the map entry of that name; nothing for any other name.
const MapSectionFormat* find_map_section(std::string_view entry_name);
// The same for a name's key (EntryName::key), for the walks that ask it of
// every record.
const MapSectionFormat* find_map_section_by_key(std::uint64_t name_key);

// The bytes a field letter stands for in a record.
constexpr std::size_t map_field_size(char letter) { return letter == 'n' ? 8 : 2; }

// '0' or '1' for each bit of a byte, its highest bit first, as eight
// characters in a word, the first in its lowest byte.
inline constexpr std::array<std::uint64_t, 256> kBitCharacters = [] {
    std::array<std::uint64_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte)
        for (unsigned k = 0; k < 8; ++k)
            table[byte] |= static_cast<std::uint64_t>((byte >> (7 - k)) & 1 ? '1' : '0') << (8 * k);
    return table;
}();

// Sixteen '0'/'1' characters for the flags, bit 15 first, into `out` (inline:
// a map text has a flags field in every THINGS and LINEDEFS record).
inline void put_attribute_string(char* out, std::uint16_t flags) {
    le::put64(reinterpret_cast<std::uint8_t*>(out), kBitCharacters[flags >> 8]);
    le::put64(reinterpret_cast<std::uint8_t*>(out) + 8, kBitCharacters[flags & 0xFF]);
}
// Back: character k that is '1' sets bit 15 - k; only the first 16 count.
std::uint16_t attribute_bits(std::string_view text);

// A name as an 8-byte field: zero-filled, trailing spaces dropped, at most
// the first 8 characters. (Written back, the field's characters end at its
// first NUL.)
std::array<std::uint8_t, 8> name_field(std::string_view text);

// Hex lines of the bytes: two upper-case digits per byte, 32 bytes per
// line, every line ending in CR LF.
inline constexpr std::size_t kHexBytesPerLine = 32;
std::string hex_lines(const std::uint8_t* bytes, std::size_t count);
// The same at `out`, hex_lines_length(count) characters; returns their end.
std::size_t hex_lines_length(std::size_t count);
char* put_hex_lines(const std::uint8_t* bytes, std::size_t count, char* out);
// Back: the bytes of one hex line. A line that begins with a space, a
// control character or a code of 128 or more gives none; the digits are
// taken in pairs up to the first space, control character or end; 'A' to
// 'F' and 'a' to 'f' count 10 to 15, every other character its code less
// that of '0'; an unpaired last digit is dropped.
std::vector<std::uint8_t> hex_line_bytes(std::string_view line);
// The same into `bytes`, which is emptied first (its room is kept, so a
// reader of many lines allocates once).
void hex_line_bytes(std::string_view line, std::vector<std::uint8_t>& bytes);

// The 80 bytes at the start of a map raw entry file: ten positions, then ten
// lengths, unsigned 32-bit little-endian, one per slot. A position counts
// from the start of the file.
struct MapSectionTable {
    static constexpr std::size_t kSize = 8 * kMapSlots;

    std::array<std::uint32_t, kMapSlots> positions{};
    std::array<std::uint32_t, kMapSlots> lengths{};

    void encode(std::uint8_t* bytes) const;
    static MapSectionTable decode(const std::uint8_t* bytes);
    // Reads the table from the file's first 80 bytes; nothing when the file
    // is shorter.
    static std::optional<MapSectionTable> read(InputFile& file);

    // The first slot of a length other than 0 whose data does not lie
    // inside a file of that size.
    std::optional<std::size_t> first_slot_past(std::int64_t file_size) const;
};

}  // namespace wad
