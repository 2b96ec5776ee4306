// The record line writer against lines made field by field with printf, for
// every section of records: numbers at every digit count and sign, names
// ending at a NUL in every place, and every attribute string.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/attribute_text.h"
#include "common/little_endian.h"
#include "common/map_format.h"
#include "wadout/record_lines.h"

namespace {

using namespace wad;

// The line as the field rules say it: "%6d", "%-8s" of the name up to its
// first NUL, the attribute string, ", " between fields ("," before the TYPE
// of THINGS), CR LF.
std::string reference_line(const MapSectionFormat& section, const std::uint8_t* record) {
    std::string line;
    std::size_t at = 0;
    for (std::size_t i = 0; i < section.letters.size(); ++i) {
        if (i > 0) line += section.slot == 0 && i == 3 ? "," : ", ";
        char field[32];
        const char letter = section.letters[i];
        if (letter == 'n') {
            const char* field_bytes = reinterpret_cast<const char*>(record + at);
            const std::string name(field_bytes, strnlen(field_bytes, 8));
            std::snprintf(field, sizeof field, "%-8s", name.c_str());
            line += field;
        } else if (letter == 'a') {
            line += attribute_string(le::u16(record + at));
        } else {
            std::snprintf(field, sizeof field, "%6d", le::s16(record + at));
            line += field;
        }
        at += map_field_size(letter);
    }
    return line + "\r\n";
}

std::string written_lines(const MapSectionFormat& section, const std::vector<std::uint8_t>& bytes) {
    const std::size_t records = bytes.size() / section.record_size;
    std::string text(records * wadout::record_line_length(section), '?');
    char* end = wadout::put_record_lines(section, bytes.data(), records, text.data());
    EXPECT_EQ(end, text.data() + text.size()) << section.name;
    return text;
}

TEST(RecordLines, EverySectionAgainstFieldByFieldLines) {
    const int numbers[] = {-32768, -32767, -10000, -9999, -1000, -999, -100, -99, -10, -9, -1, 0, 1,
                           9,      10,     99,     100,   999,   1000, 9999, 10000, 12345, 32767};
    for (const MapSectionFormat& section : kMapSectionFormats) {
        if (section.hex_lines()) continue;
        std::vector<std::uint8_t> bytes;
        std::string expected;
        for (std::size_t r = 0; r < 300; ++r) {
            std::vector<std::uint8_t> record(section.record_size);
            std::size_t at = 0;
            for (std::size_t i = 0; i < section.letters.size(); ++i) {
                const std::size_t pick = r * 7 + i * 3;
                if (section.letters[i] == 'n') {
                    // A name of 0 to 8 characters, some of them past 127,
                    // with bytes after its NUL that must not show.
                    const std::size_t length = pick % 9;
                    for (std::size_t k = 0; k < 8; ++k) {
                        const bool high = k == 2 && r % 5 == 0;
                        record[at + k] = k < length    ? static_cast<std::uint8_t>(high ? 0xC9 : 'A' + (pick + k) % 26)
                                         : k == length ? 0
                                                       : static_cast<std::uint8_t>('x');
                    }
                } else {
                    const int value = section.letters[i] == 'a'
                                          ? static_cast<int>((pick * 40503u) & 0xFFFF)
                                          : numbers[pick % std::size(numbers)];
                    le::put16(record.data() + at, static_cast<std::uint16_t>(value));
                }
                at += map_field_size(section.letters[i]);
            }
            expected += reference_line(section, record.data());
            bytes.insert(bytes.end(), record.begin(), record.end());
        }
        EXPECT_EQ(written_lines(section, bytes), expected) << section.name;
    }
}

TEST(RecordLines, EveryNumberAndEveryAttributeString) {
    // VERTEXES: two numbers a record; THINGS carries an attribute string.
    const MapSectionFormat& vertexes = *find_map_section("VERTEXES");
    const MapSectionFormat& things = *find_map_section("THINGS");
    std::vector<std::uint8_t> vertex_bytes, thing_bytes;
    std::string vertex_lines, thing_lines;
    for (int value = -32768; value <= 32767; ++value) {
        std::uint8_t vertex[4];
        le::put16(vertex, static_cast<std::uint16_t>(value));
        le::put16(vertex + 2, static_cast<std::uint16_t>(-1 - value));
        vertex_bytes.insert(vertex_bytes.end(), vertex, vertex + 4);
        vertex_lines += reference_line(vertexes, vertex);
        std::uint8_t thing[10] = {};
        le::put16(thing + 8, static_cast<std::uint16_t>(value));
        thing_bytes.insert(thing_bytes.end(), thing, thing + 10);
        thing_lines += reference_line(things, thing);
    }
    EXPECT_EQ(written_lines(vertexes, vertex_bytes), vertex_lines);
    EXPECT_EQ(written_lines(things, thing_bytes), thing_lines);
}

}  // namespace
