// The ten-row table of map sections, the map text's field forms (attribute
// strings, names, hex lines) and the 80-byte map section table.
#include "common/map_format.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/little_endian.h"
#include "common/wad_records.h"

namespace wad {

namespace {

constexpr bool rows_agree() {
    for (std::size_t slot = 0; slot < kMapSlots; ++slot) {
        const MapSectionFormat& row = kMapSectionFormats[slot];
        std::size_t bytes = 0;
        for (char letter : row.letters) bytes += map_field_size(letter);
        if (row.slot != slot || (!row.hex_lines() && bytes != row.record_size)) return false;
    }
    return true;
}
static_assert(rows_agree(), "each row's slot is its place and its letters fill its record");

constexpr bool is_visible(unsigned char c) { return c >= 33 && c <= 127; }

constexpr int hex_value(unsigned char c) {
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - '0';
}

// Each character's hex value (its low eight bits, all that a byte keeps),
// looked up so that mixed digits and letters cost no mispredicted branch.
struct HexValues {
    std::uint8_t value[256];
};
constexpr HexValues make_hex_values() {
    HexValues values{};
    for (int c = 0; c < 256; ++c) values.value[c] = static_cast<std::uint8_t>(hex_value(static_cast<unsigned char>(c)));
    return values;
}
constexpr HexValues kHexValues = make_hex_values();

}  // namespace

const MapSectionFormat* find_map_section(std::string_view entry_name) {
    for (const auto& section : kMapSectionFormats)
        if (section.name == entry_name) return &section;
    return nullptr;
}

const MapSectionFormat* find_map_section_by_key(std::uint64_t name_key) {
    static constexpr auto kKeys = [] {
        std::array<std::uint64_t, kMapSlots> keys{};
        for (std::size_t slot = 0; slot < kMapSlots; ++slot)
            keys[slot] = EntryName::key_of(kMapSectionFormats[slot].name);
        return keys;
    }();
    for (std::size_t slot = 0; slot < kMapSlots; ++slot)
        if (kKeys[slot] == name_key) return &kMapSectionFormats[slot];
    return nullptr;
}

std::string hex_form_header(const MapSectionFormat& section) {
    return std::string(section.header()) + std::string(kHexFormMark);
}

bool is_hex_form_header(std::string_view line, const MapSectionFormat& section) {
    const std::string header = hex_form_header(section);
    if (!line.starts_with(header)) return false;
    return line.find_first_not_of(" \t\r\n", header.size()) == std::string_view::npos;
}

std::uint16_t attribute_bits(std::string_view text) {
    std::uint16_t bits = 0;
    for (std::size_t k = 0; k < text.size() && k < 16; ++k)
        if (text[k] == '1') bits = static_cast<std::uint16_t>(bits | (1u << (15 - k)));
    return bits;
}

std::array<std::uint8_t, 8> name_field(std::string_view text) {
    std::array<std::uint8_t, 8> field{};
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    for (std::size_t i = 0; i < text.size() && i < field.size(); ++i) field[i] = static_cast<std::uint8_t>(text[i]);
    return field;
}

std::size_t hex_lines_length(std::size_t count) {
    return count * 2 + (count + kHexBytesPerLine - 1) / kHexBytesPerLine * 2;
}

namespace {

// The two digits of each byte value, the high one first.
constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<std::array<char, 2>, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) table[byte] = {digits[byte >> 4], digits[byte & 0x0F]};
    return table;
}();

char* put_hex_line(const std::uint8_t* bytes, std::size_t count, char* out) {
    for (std::size_t at = 0; at < count; ++at, out += 2) std::memcpy(out, kHexPairs[bytes[at]].data(), 2);
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

}  // namespace

char* put_hex_lines(const std::uint8_t* bytes, std::size_t count, char* out) {
    // Whole lines with a count the compiler knows, then the last, shorter one.
    std::size_t at = 0;
    for (; at + kHexBytesPerLine <= count; at += kHexBytesPerLine)
        out = put_hex_line(bytes + at, kHexBytesPerLine, out);
    if (at < count) out = put_hex_line(bytes + at, count - at, out);
    return out;
}

std::string hex_lines(const std::uint8_t* bytes, std::size_t count) {
    std::string text(hex_lines_length(count), '\0');
    put_hex_lines(bytes, count, text.data());
    return text;
}

std::vector<std::uint8_t> hex_line_bytes(std::string_view line) {
    std::vector<std::uint8_t> bytes;
    hex_line_bytes(line, bytes);
    return bytes;
}

void hex_line_bytes(std::string_view line, std::vector<std::uint8_t>& bytes) {
    // The pairs of the visible characters the line begins with (a NUL, as
    // any control character, ends them, so the line ends at a NUL too).
    std::size_t visible = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Eight at a time (the first in the lowest byte): the high bit of
        // each byte below 33 or of 128 and above, the first of them ending
        // the run. Exact, as no sum carries into the next byte.
        constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = kOnes * 0x80;
        for (; visible + 8 <= line.size(); visible += 8) {
            std::uint64_t word;
            std::memcpy(&word, line.data() + visible, sizeof word);
            if (const std::uint64_t ends = (~((word & ~kHighs) + kOnes * (0x80 - 33)) | word) & kHighs) {
                visible += static_cast<std::size_t>(std::countr_zero(ends) / 8);
                break;
            }
        }
    }
    while (visible < line.size() && is_visible(static_cast<unsigned char>(line[visible]))) ++visible;
    bytes.resize(visible / 2);
    const auto* digits = reinterpret_cast<const unsigned char*>(line.data());
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<std::uint8_t>(kHexValues.value[digits[2 * k]] * 16 + kHexValues.value[digits[2 * k + 1]]);
}

void MapSectionTable::encode(std::uint8_t* bytes) const {
    for (std::size_t slot = 0; slot < kMapSlots; ++slot) {
        le::put32(bytes + 4 * slot, positions[slot]);
        le::put32(bytes + 4 * (kMapSlots + slot), lengths[slot]);
    }
}

MapSectionTable MapSectionTable::decode(const std::uint8_t* bytes) {
    MapSectionTable table;
    for (std::size_t slot = 0; slot < kMapSlots; ++slot) {
        table.positions[slot] = le::u32(bytes + 4 * slot);
        table.lengths[slot] = le::u32(bytes + 4 * (kMapSlots + slot));
    }
    return table;
}

std::optional<MapSectionTable> MapSectionTable::read(InputFile& file) {
    std::uint8_t bytes[kSize];
    if (!file.seek(0) || file.read(bytes, sizeof bytes) != sizeof bytes) return std::nullopt;
    return decode(bytes);
}

std::optional<std::size_t> MapSectionTable::first_slot_past(std::int64_t file_size) const {
    for (std::size_t slot = 0; slot < kMapSlots; ++slot) {
        if (lengths[slot] == 0) continue;
        const std::int64_t end = static_cast<std::int64_t>(positions[slot]) + lengths[slot];
        if (end > file_size) return slot;
    }
    return std::nullopt;
}

bool is_map_trailing_entry(std::string_view name) {
    return name.starts_with("GL_") ||
           std::find(kMapTrailingEntries.begin(), kMapTrailingEntries.end(), name) != kMapTrailingEntries.end();
}

}  // namespace wad
