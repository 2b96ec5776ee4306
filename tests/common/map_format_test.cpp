// The map's field forms and section table: attribute strings, names and hex
// lines written and read back, the ten-row table, and the 80-byte section
// table encoded, decoded and checked against a file's size.
#include <gtest/gtest.h>

#include "common/map_format.h"
#include "tests/support/attribute_text.h"
#include "common/wad_records.h"
#include "tests/support/scratch.h"

using namespace wad;

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(MapFormat, TheTableHoldsTheTenEntriesInTheirFixedOrder) {
    const std::vector<std::string> names = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                            "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP"};
    for (std::size_t slot = 0; slot < kMapSlots; ++slot) {
        const MapSectionFormat* section = find_map_section(names[slot]);
        ASSERT_NE(section, nullptr) << names[slot];
        EXPECT_EQ(section->slot, slot);
        EXPECT_EQ(section->header(), "[" + names[slot] + "]");
        EXPECT_EQ(section->hex_lines(), slot >= 8);
        EXPECT_EQ(find_map_section_by_key(EntryName::from_text(names[slot]).key()), section);
    }
    EXPECT_EQ(find_map_section("BEHAVIOR"), nullptr);
    EXPECT_EQ(find_map_section("things"), nullptr);
    EXPECT_EQ(find_map_section_by_key(EntryName::from_text("THINGS2").key()), nullptr);
    EXPECT_EQ(find_map_section_by_key(EntryName::from_text("THING").key()), nullptr);
}

TEST(MapFormat, AttributeStringsBothWays) {
    EXPECT_EQ(attribute_string(0x001D), "0000000000011101");
    EXPECT_EQ(attribute_string(0), "0000000000000000");
    EXPECT_EQ(attribute_string(0x8001), "1000000000000001");
    EXPECT_EQ(attribute_string(0xFFFF), "1111111111111111");
    for (unsigned flags : {0u, 1u, 7u, 0x1Du, 0x8000u, 0xFFFFu, 0x5A5Au})
        EXPECT_EQ(attribute_bits(attribute_string(static_cast<std::uint16_t>(flags))), flags);
    EXPECT_EQ(attribute_bits("0000000000000111"), 7);
    EXPECT_EQ(attribute_bits("11"), 0xC000);                // a short string fills from bit 15
    EXPECT_EQ(attribute_bits("0000000000000000111"), 0);    // only 16 characters count
    EXPECT_EQ(attribute_bits("x1y1"), 0x5000);              // other characters are clear bits
    EXPECT_EQ(attribute_bits(""), 0);
}

TEST(MapFormat, TextureNames) {
    using Name = std::array<std::uint8_t, 8>;
    EXPECT_EQ(name_field("STARTAN3"), (Name{'S', 'T', 'A', 'R', 'T', 'A', 'N', '3'}));
    EXPECT_EQ(name_field("-"), (Name{'-', 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(name_field("ABCDEFGHI"), (Name{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}));
    EXPECT_EQ(name_field("AB  "), (Name{'A', 'B', 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(name_field(""), Name{});
}

TEST(MapFormat, HexLinesBothWays) {
    const std::uint8_t four[] = {0, 1, 171, 255};
    EXPECT_EQ(hex_lines(four, 4), "0001ABFF\r\n");
    EXPECT_EQ(hex_lines(four, 0), "");
    Bytes bytes;
    for (int i = 0; i < 64; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
    const std::string line1 = "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\r\n";
    const std::string line2 = "202122232425262728292A2B2C2D2E2F303132333435363738393A3B3C3D3E3F\r\n";
    EXPECT_EQ(hex_lines(bytes.data(), 33), line1 + "20\r\n");
    EXPECT_EQ(hex_lines(bytes.data(), 64), line1 + line2);
    EXPECT_EQ(hex_lines(bytes.data(), 32), line1);
    // Every line written reads back as its bytes.
    EXPECT_EQ(hex_line_bytes(line1), Bytes(bytes.begin(), bytes.begin() + 32));
    EXPECT_EQ(hex_line_bytes("20\r\n"), Bytes{0x20});

    EXPECT_EQ(hex_line_bytes("00FF7A\r\n"), (Bytes{0x00, 0xFF, 0x7A}));
    EXPECT_EQ(hex_line_bytes("0001ABFF"), (Bytes{0x00, 0x01, 0xAB, 0xFF}));
    EXPECT_EQ(hex_line_bytes("ff\r\n"), Bytes{0xFF});          // lower case reads as hexadecimal
    EXPECT_EQ(hex_line_bytes("0a1B2c3D4e5F\r\n"), (Bytes{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}));
    EXPECT_EQ(hex_line_bytes("ABC\r\n"), Bytes{0xAB});         // the unpaired last digit is dropped
    EXPECT_EQ(hex_line_bytes("0102 0304\r\n"), (Bytes{1, 2}));  // a space ends the line's digits
    EXPECT_EQ(hex_line_bytes(" 0102\r\n"), Bytes{});           // leading space: skipped
    EXPECT_EQ(hex_line_bytes("\r\n"), Bytes{});
    EXPECT_EQ(hex_line_bytes("\x80" "01"), Bytes{});
    EXPECT_EQ(hex_line_bytes(std::string("0102\0" "0304", 9)), (Bytes{1, 2}));  // the line ends at a NUL
    EXPECT_EQ(hex_line_bytes("00010203040506\xff" "0708"), (Bytes{0, 1, 2, 3, 4, 5, 6}));  // so does 255
    // Other characters count their code less that of '0', kept to 8 bits:
    // 'G' 23, '~' 78, '!' -15.
    EXPECT_EQ(hex_line_bytes("G0~~!!0!\r\n"), (Bytes{0x70, 0x2E, 0x01, 0xF1}));
}

TEST(MapSectionTable, EncodedDecodedAndCheckedAgainstTheFileSize) {
    MapSectionTable table;
    for (std::size_t slot = 0; slot < kMapSlots; ++slot) {
        table.positions[slot] = static_cast<std::uint32_t>(80 + 10 * slot);
        table.lengths[slot] = static_cast<std::uint32_t>(slot % 3 == 0 ? 0 : 10);
    }
    table.positions[9] = 0xFFFFFFF0u;
    std::uint8_t bytes[MapSectionTable::kSize];
    table.encode(bytes);
    std::string expected;
    for (auto position : table.positions) expected += u32le(position);
    for (auto length : table.lengths) expected += u32le(length);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), sizeof bytes), expected);
    const MapSectionTable back = MapSectionTable::decode(bytes);
    EXPECT_EQ(back.positions, table.positions);
    EXPECT_EQ(back.lengths, table.lengths);

    // Slot 9 has length 0 there, so however far its position points it is no
    // data; slot 8 ends at byte 170.
    EXPECT_EQ(back.first_slot_past(170), std::nullopt);
    EXPECT_EQ(back.first_slot_past(169), std::optional<std::size_t>(8));

    ScratchDir dir;
    dir.write("m.dri", expected + "data");
    auto file = InputFile::open(dir / "m.dri");
    ASSERT_TRUE(file);
    const auto read = MapSectionTable::read(*file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->lengths, table.lengths);
    dir.write("short.dri", expected.substr(0, 79));
    auto short_file = InputFile::open(dir / "short.dri");
    ASSERT_TRUE(short_file);
    EXPECT_FALSE(MapSectionTable::read(*short_file));
}

}  // namespace
