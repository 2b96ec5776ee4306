// The text map file's formats: every record line, texture names, hex lines,
// sizes that are not whole records, and sections that run past the end of
// the archive.
#include "tests/wadout/export_fixtures.h"
#include "common/map_format.h"
#include "wadout/map_records.h"

#include <cstdio>
#include <filesystem>

using namespace wad;

namespace {

std::string words(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values) bytes += u16le(static_cast<unsigned>(value) & 0xFFFF);
    return bytes;
}

std::string name8(const std::string& name) {
    std::string field = name;
    field.resize(8, '\0');
    return field;
}

std::string bytes_counting(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>(i));
    return bytes;
}

TEST(MapRecords, EveryRecordFormat) {
    WadBuilder wad;
    wad.add("MAP07")
        .add("THINGS", words({1056, -32, 90, 1, 7}) + words({-1, 0, 270, 3004, 0x8000}))
        .add("LINEDEFS", words({0, 1, 0x001D, 0, 0, 0, 0xFFFF}))
        .add("SIDEDEFS", words({0, -8}) + name8("-") + "BIGDOOR1" + "STARTAN3" + words({5}))
        .add("VERTEXES", words({32767, -32768}))
        .add("SEGS", words({1, 2, 16384, 4, 1, -1}))
        .add("SSECTORS", words({4, 0}))
        .add("NODES", words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x8000, 0x8005}))
        .add("SECTORS", words({0, 128}) + "FLOOR4_8" + name8("ceil") + words({160, 9, 0xFFFF}))
        .add("REJECT", bytes_counting(33))
        .add("BLOCKMAP", bytes_counting(64))
        .add("NEXT", "x");
    WadoutRun run(wad);
    const auto result = run.run({"a.wad", "MAP07"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
              "Wrote THINGS (20 bytes)\nWrote LINEDEFS (14 bytes)\nWrote SIDEDEFS (30 bytes)\n"
              "Wrote VERTEXES (4 bytes)\nWrote SEGS (12 bytes)\nWrote SSECTORS (4 bytes)\nWrote NODES (28 bytes)\n"
              "Wrote SECTORS (26 bytes)\nWrote REJECT (33 bytes)\nWrote BLOCKMAP (64 bytes)\n"
              "Generated map file MAP07.MAP.\n");
    EXPECT_EQ(run.dir.read("MAP07.MAP"),
              "[THINGS] FORMAT: X, Y, ANGLE, TYPE, ATTRIBUTES\r\n"
              "  1056,    -32,     90,     1, 0000000000000111\r\n"
              "    -1,      0,    270,  3004, 1000000000000000\r\n"
              "[LINEDEFS] FORMAT: FROM VERTEX, TO VERTEX, ATTRIBUTES, TYPE, TAG, RIGHT SIDEDEF, LEFT SIDEDEF\r\n"
              "     0,      1, 0000000000011101,      0,      0,      0,     -1\r\n"
              "[SIDEDEFS] FORMAT: X, Y, UPPER TEXTURE, LOWER TEXTURE, FULL TEXTURE, FACING SECTOR\r\n"
              "     0,     -8, -       , BIGDOOR1, STARTAN3,      5\r\n"
              "[VERTEXES] FORMAT: X, Y\r\n"
              " 32767, -32768\r\n"
              "[SEGS] FORMAT: FROM VERTEX, TO VERTEX, ANGLE, LINEDEF, DIRECTION, OFFSET\r\n"
              "     1,      2,  16384,      4,      1,     -1\r\n"
              "[SSECTORS] FORMAT: SEG COUNT, SEG START\r\n"
              "     4,      0\r\n"
              "[NODES] FORMAT: X, Y, DX, DY, RIGHT: Y_UPP,Y_LOW,X_LOW,X_UPP LEFT: Y_UPP,Y_LOW,X_LOW,X_UPP, "
              "RT_CHILD,LF_CHILD\r\n"
              "     1,      2,      3,      4,      5,      6,      7,      8,      9,     10,     11,     12, "
              "-32768, -32763\r\n"
              "[SECTORS] FORMAT: FLOOR HEIGHT, CEILING HEIGHT, FLOOR TEXTURE, CEILING TEXTURE, BRIGHTNESS, "
              "SPECIAL, TAG\r\n"
              "     0,    128, FLOOR4_8, ceil    ,    160,      9,     -1\r\n"
              "[REJECT]\r\n" +
                  hex_lines(reinterpret_cast<const std::uint8_t*>(bytes_counting(33).data()), 33) +
                  "[BLOCKMAP]\r\n" +
                  hex_lines(reinterpret_cast<const std::uint8_t*>(bytes_counting(64).data()), 64) + "[END]\r\n");
}

std::string hex_of(const std::string& bytes) {
    return hex_lines(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Empty sections keep their header; a size that is no whole number of
// records goes whole as hex lines under the header text and " HEX".
// Numbers are formatted without printf: every 16-bit value must come out as
// "%6d" prints it.
TEST(MapRecords, EveryVertexNumberAsPrintfWritesIt) {
    std::vector<std::uint8_t> entry;
    std::string expected = std::string(find_map_section("VERTEXES")->header_line) + "\r\n";
    for (int value = -32768; value <= 32767; value += 2) {
        for (int v : {value, value + 1}) {
            entry.push_back(static_cast<std::uint8_t>(v & 0xFF));
            entry.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        }
        char line[32];
        std::snprintf(line, sizeof line, "%6d, %6d\r\n", value, value + 1);
        expected += line;
    }
    const auto size = static_cast<std::int32_t>(entry.size());
    EXPECT_EQ(wadout::map_section_text(*find_map_section("VERTEXES"), size, entry, true), expected);
}

// A section cut into pieces at whole lines: the pieces' texts in order are
// the text of the whole, for records, hex lines and the hex form.
TEST(MapRecords, PiecesOfASectionMakeItsText) {
    const struct {
        const char* section;
        std::size_t size;
    } cases[] = {{"VERTEXES", 4 * 2000}, {"NODES", 28 * 301}, {"BLOCKMAP", 5001}, {"SEGS", 12 * 400 + 7}};
    for (const auto& c : cases) {
        const MapSectionFormat& section = *find_map_section(c.section);
        std::vector<std::uint8_t> entry(c.size);
        for (std::size_t i = 0; i < entry.size(); ++i) entry[i] = static_cast<std::uint8_t>(i * 7 + i / 13);
        const auto size = static_cast<std::int32_t>(entry.size());
        const std::size_t piece = wadout::map_section_piece_size(section, size, 1000);
        EXPECT_LE(piece, 1000u) << c.section;
        std::string pieces;
        for (std::size_t at = 0; at < entry.size(); at += piece) {
            const std::vector<std::uint8_t> part(entry.begin() + static_cast<long>(at),
                                                 entry.begin() + static_cast<long>(std::min(entry.size(), at + piece)));
            pieces += wadout::map_section_text(section, size, part, at == 0);
        }
        EXPECT_EQ(pieces, wadout::map_section_text(section, size, entry, true)) << c.section;

    }
}

TEST(MapRecords, EmptySectionsAndPartRecords) {
    const std::string things = words({1, 2, 3, 4, 5}) + "abcde";  // 15 bytes: one record and a tail
    const std::string linedefs = words({1, 2, 3, 4, 5, 6, 7, 8}) + words({9, 10, 11, 12, 13, 14, 15, 16});
    WadBuilder wad;
    wad.add("E1M1")
        .add("THINGS", things)
        .add("SIDEDEFS", std::string(29, 'x'))  // no whole record
        .add("LINEDEFS", linedefs)              // two 16-byte records: no whole number of 14
        .add("VERTEXES", words({7, 8}))
        .add("SEGS")
        .add("REJECT")
        .add("BLOCKMAP");  // a negative size is damage (see the raw export tests)
    WadoutRun run(wad);
    const auto result = run.run({"a.wad", "E1M1"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
              "Wrote THINGS (15 bytes)\nWrote SIDEDEFS (29 bytes)\nWrote LINEDEFS (32 bytes)\n"
              "Wrote VERTEXES (4 bytes)\nWrote SEGS (0 bytes)\nWrote REJECT (0 bytes)\n"
              "Wrote BLOCKMAP (0 bytes)\nGenerated map file E1M1.MAP.\n");
    EXPECT_EQ(run.dir.read("E1M1.MAP"),
              "[THINGS] HEX\r\n" + hex_of(things) +
              "[SIDEDEFS] HEX\r\n" + hex_of(std::string(29, 'x')) +
              "[LINEDEFS] HEX\r\n" + hex_of(linedefs) +
              "[VERTEXES] FORMAT: X, Y\r\n"
              "     7,      8\r\n"
              "[SEGS] FORMAT: FROM VERTEX, TO VERTEX, ANGLE, LINEDEF, DIRECTION, OFFSET\r\n"
              "[REJECT]\r\n"
              "[BLOCKMAP]\r\n"
              "[END]\r\n");
}

// What a map carries after its ten (Hexen's BEHAVIOR and SCRIPTS, GL nodes,
// ZNODES, DIALOGUE), which the text map cannot hold, is named on a line after
// "Generated map file ..."; with a batch list that
// selects them too, they are exported after it.
TEST(MapRecords, EntriesAfterTheMapAreNamed) {
    WadBuilder wad;
    wad.add("MAP01").add("THINGS", words({1, 2, 3, 4, 5})).add("BEHAVIOR", "ACScode").add("SCRIPTS", "text");
    wad.add("MAP02").add("THINGS", words({1, 2, 3, 4, 5})).add("BEHAVIOR", "ACS");
    wad.add("MAP03").add("THINGS").add("OTHER", "x").add("SCRIPTS", "y");
    wad.add("MAP04").add("THINGS").add("GL_MAP04").add("GL_VERT", "v").add("GL_SEGS", "s").add("GL_PVS", "p");
    wad.add("ZNODES", "z").add("DIALOGUE", "d").add("MAP05").add("THINGS");
    WadoutRun run(wad);
    auto result = run.run({"a.wad", "MAP01"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
              "Wrote THINGS (10 bytes)\nGenerated map file MAP01.MAP.\n"
              "Not taken into MAP01.MAP: BEHAVIOR, SCRIPTS (export them by name)\n");
    result = run.run({"a.wad", "MAP04"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
              "Wrote THINGS (0 bytes)\nGenerated map file MAP04.MAP.\n"
              "Not taken into MAP04.MAP: GL_MAP04, GL_VERT, GL_SEGS, GL_PVS, ZNODES, DIALOGUE (export them by "
              "name)\n");
    run.dir.write("list.txt", "MAP02\r\nBEHAVIOR\r\nMAP03\r\n");
    result = run.run({"a.wad", "@list.txt"});
    EXPECT_EQ(result.status, 0);
    // MAP01 is not in the list; its BEHAVIOR is, and so is written (and then
    // replaced by MAP02's).
    EXPECT_EQ(result.out,
              "Wrote 7 bytes to BEHAVIOR.DRI.\n"
              "Wrote THINGS (10 bytes)\nGenerated map file MAP02.MAP.\n"
              "Not taken into MAP02.MAP: BEHAVIOR (export them by name)\n"
              "Wrote 3 bytes to BEHAVIOR.DRI.\n"
              "Wrote THINGS (0 bytes)\nGenerated map file MAP03.MAP.\n");
}

// A UDMF map (its marker, TEXTMAP ... ENDMAP) has none of the ten entries:
// wadout says what it is and which entries to export by name, writes no text
// map file, goes on with the walk and ends with status 1 (also with -q).
TEST(MapRecords, AUdmfMapIsNamedWithItsEntries) {
    WadBuilder wad;
    wad.add("MAP01").add("TEXTMAP", "namespace=\"zdoom\";\n").add("ZNODES", "XGL3").add("ENDMAP");
    wad.add("MAP02").add("THINGS", words({1, 2, 3, 4, 5}));
    WadoutRun run(wad);
    const std::string said = "MAP01 is a UDMF map (TEXTMAP ... ENDMAP), which a text map file cannot hold: export "
                             "its entries by name (TEXTMAP, ZNODES, ENDMAP), or the whole archive with -w.\n";
    auto result = run.run({"a.wad", "MAP01"});
    EXPECT_EQ(result.out, said);
    EXPECT_EQ(result.status, 1);
    run.dir.write("list.txt", "MAP01\r\nMAP02\r\n");
    result = run.run({"-q", "a.wad", "@list.txt"});
    EXPECT_EQ(result.out, said + "Wrote THINGS (10 bytes)\nGenerated map file MAP02.MAP.\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(run.dir.exists("MAP01.MAP"));
    result = run.run({"a.wad", "TEXTMAP"});
    EXPECT_EQ(result.out, "Wrote 19 bytes to TEXTMAP.DRI.\n");
    EXPECT_EQ(result.status, 0);
}

// An archive whose last section's data lies after the directory, cut short.
std::string archive_with_cut_section(const std::string& section, const std::string& data, std::int32_t size) {
    auto build = [&](std::int32_t position) {
        WadBuilder wad;
        wad.add("E1M1").add("THINGS", words({1, 2, 3, 4, 5})).add_record(section, position, size);
        return wad.build();
    };
    const std::string head = build(0);
    return build(static_cast<std::int32_t>(head.size())) + data;
}

// Every section is checked before the text map file is created: a map with
// a section cut short fails and writes nothing.
TEST(MapRecords, SectionPastTheEndFailsBeforeTheMapFileIsMade) {
    const std::string vertexes = archive_with_cut_section("VERTEXES", words({1, 2, 3, 4, 5}), 400);
    WadoutRun run(vertexes);
    auto result = run.run({"-q", "a.wad", "E1M1"});
    EXPECT_EQ(result.out, "Entry VERTEXES runs past the end of a.wad.\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(run.outputs(), Names{});

    const std::string reject = archive_with_cut_section("REJECT", bytes_counting(40), 100);
    WadoutRun hex(reject);
    result = hex.run({"a.wad", "E1M1"});
    EXPECT_EQ(result.out, "Entry REJECT runs past the end of a.wad.\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(hex.outputs(), Names{});
}

// A write that fails part of the way through a map's text (a file size
// limit, at many sizes) ends the run with the write error: the text is
// written through a block of lines, and no block is written again on the
// failure's way out.
TEST(MapRecords, WriteFailingInsideTheTextEndsTheRunWithItsMessage) {
    // The section sizes of freedoom2's MAP01: 377 KB of text.
    WadBuilder wad;
    wad.add("MAP01");
    const std::pair<const char*, int> sections[] = {
        {"THINGS", 1620},  {"LINEDEFS", 14966}, {"SIDEDEFS", 49980}, {"VERTEXES", 4032}, {"SEGS", 22056},
        {"SSECTORS", 2212}, {"NODES", 15456},    {"SECTORS", 5148},   {"REJECT", 4901},   {"BLOCKMAP", 5482}};
    for (const auto& [name, size] : sections) wad.add(name, bytes_counting(size));
    WadoutRun run(wad);
    // Limits in blocks of 512 bytes (sh's ulimit), through the whole text.
    for (int limit = 1; limit < 737; limit += 12) {
        std::filesystem::remove(run.dir / "MAP01.MAP");
        RunOptions options;
        options.prefix = {"sh", "-c", "ulimit -f " + std::to_string(limit) + "; exec \"$0\" \"$@\""};
        const RunResult result = run_wadout(run.dir.path(), {"a.wad", "MAP01"}, options);
        EXPECT_EQ(result.status, 1) << limit << result.err;
        EXPECT_TRUE(result.out.ends_with("Error writing file MAP01.MAP.\n")) << limit << result.out;
        EXPECT_EQ(result.err, "") << limit;
    }
}

}  // namespace
