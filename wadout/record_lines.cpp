// Record lines: numbers as "%6d", attribute strings, names as "%-8s", joined
// by ", " (in THINGS the TYPE field follows its comma without a blank,
// ",% 6d", still 6 characters). Each section's field letters are known when
// this is compiled, so a line is written without a test per field, and each
// field is made in a 64-bit word and stored at once.
#include "wadout/record_lines.h"

#include <bit>
#include <utility>

#include "common/little_endian.h"
#include "common/wad_records.h"

namespace wad::wadout {

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr std::uint64_t kBlanks = 0x2020202020202020ull;

std::uint64_t digit_pair(unsigned value) {
    return le::u16(reinterpret_cast<const std::uint8_t*>(kDigitPairs) + 2 * value);
}

// A signed 16-bit value right-aligned in 6 characters. Stores 8 bytes: the
// last 2 lie where the separator or the line end that follows goes, and are
// written over next.
char* put_number(char* out, int value) {
    const bool negative = value < 0;
    const unsigned magnitude = negative ? static_cast<unsigned>(-value) : static_cast<unsigned>(value);  // <= 32768
    const unsigned top = magnitude / 10000;
    const unsigned rest = magnitude - top * 10000;
    const unsigned high = rest / 100;
    const unsigned low = rest - high * 100;
    // Character k of the field is byte k: a blank, the ten thousands, then
    // two pairs of digits.
    std::uint64_t word = 0x20 | std::uint64_t{'0' + top} << 8 | digit_pair(high) << 16 | digit_pair(low) << 32;
    const unsigned digits = 1u + (magnitude >= 10) + (magnitude >= 100) + (magnitude >= 1000) + (magnitude >= 10000);
    const unsigned blanks = 6 - digits;  // 1 to 5: the field's leading zeros become blanks
    const std::uint64_t leading = (std::uint64_t{1} << (8 * blanks)) - 1;
    word = (word & ~leading) | (kBlanks & leading);
    if (negative) {
        const unsigned sign = 8 * (blanks - 1);
        word = (word & ~(std::uint64_t{0xFF} << sign)) | (std::uint64_t{'-'} << sign);
    }
    le::put64(reinterpret_cast<std::uint8_t*>(out), word);
    return out + 6;
}

// A name field up to its first NUL, filled with blanks to 8.
char* put_name(char* out, const std::uint8_t* field) {
    const std::uint64_t name = EntryName::key_of_field(field);  // zero bytes after the name
    const int length = (std::bit_width(name) + 7) / 8;
    const std::uint64_t kept = length == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * length)) - 1;
    le::put64(reinterpret_cast<std::uint8_t*>(out), name | (kBlanks & ~kept));
    return out + 8;
}

char* put_attributes(char* out, std::uint16_t flags) {
    put_attribute_string(out, flags);
    return out + 16;
}

constexpr std::size_t field_width(char letter) { return letter == 'n' ? 8 : letter == 'a' ? 16 : 6; }

// The bytes before field i of a record of these letters.
constexpr std::size_t field_offset(std::string_view letters, std::size_t i) {
    std::size_t offset = 0;
    for (std::size_t k = 0; k < i; ++k) offset += map_field_size(letters[k]);
    return offset;
}

template <std::size_t Slot, std::size_t Field>
char* put_field(char* out, const std::uint8_t* record) {
    constexpr MapSectionFormat section = kMapSectionFormats[Slot];
    constexpr char letter = section.letters[Field];
    constexpr std::size_t offset = field_offset(section.letters, Field);
    if constexpr (Field > 0) {
        if constexpr (Slot == 0 && Field == 3) {
            *out++ = ',';
        } else {
            *out++ = ',';
            *out++ = ' ';
        }
    }
    if constexpr (letter == 'n') return put_name(out, record + offset);
    else if constexpr (letter == 'a') return put_attributes(out, le::u16(record + offset));
    else return put_number(out, le::s16(record + offset));
}

template <std::size_t Slot>
char* put_lines_of(const std::uint8_t* bytes, std::size_t records, char* out) {
    constexpr MapSectionFormat section = kMapSectionFormats[Slot];
    constexpr std::size_t fields = section.letters.size();
    for (std::size_t r = 0; r < records; ++r) {
        const std::uint8_t* record = bytes + r * section.record_size;
        [&]<std::size_t... Field>(std::index_sequence<Field...>) {
            ((out = put_field<Slot, Field>(out, record)), ...);
        }(std::make_index_sequence<fields>{});
        *out++ = '\r';
        *out++ = '\n';
    }
    return out;
}

}  // namespace

std::size_t record_line_length(const MapSectionFormat& section) {
    std::size_t length = 2 * (section.letters.size() - 1) - (section.slot == 0 ? 1 : 0) + 2;
    for (const char letter : section.letters) length += field_width(letter);
    return length;
}

char* put_record_lines(const MapSectionFormat& section, const std::uint8_t* bytes, std::size_t records, char* out) {
    switch (section.slot) {
        case 0: return put_lines_of<0>(bytes, records, out);
        case 1: return put_lines_of<1>(bytes, records, out);
        case 2: return put_lines_of<2>(bytes, records, out);
        case 3: return put_lines_of<3>(bytes, records, out);
        case 4: return put_lines_of<4>(bytes, records, out);
        case 5: return put_lines_of<5>(bytes, records, out);
        case 6: return put_lines_of<6>(bytes, records, out);
        case 7: return put_lines_of<7>(bytes, records, out);
        default: return out;  // the sections of hex lines have no records
    }
}

}  // namespace wad::wadout
