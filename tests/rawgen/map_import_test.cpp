// Text map files back into map raw entry files: the ten record layouts, the
// header loop with sections in any order or twice, the section messages, and
// texts that are refused or end the run without touching an existing file.
#include <gtest/gtest.h>

#include "tests/rawgen/rawgen_fixtures.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"


namespace {

using namespace rawgen_test;

std::string words(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += u16le(static_cast<unsigned>(v) & 0xFFFF);
    return out;
}

std::string name8(const std::string& text) {
    std::string out = text.substr(0, 8);
    out.resize(8, '\0');
    return out;
}

struct Slot {
    unsigned position, length;
};

std::string table(const std::array<Slot, 10>& slots) {
    std::string out;
    for (const Slot& s : slots) out += u32le(s.position);
    for (const Slot& s : slots) out += u32le(s.length);
    return out;
}

RunResult convert(ScratchDir& dir, const std::string& text) {
    dir.write("M.MAP", text);
    return run_rawgen(dir.path());
}

TEST(MapImport, EverySectionInTheExportersOrder) {
    const std::string text =
        "[THINGS] FORMAT: X, Y, ANGLE, TYPE, ATTRIBUTES\r\n"
        "   -32,     64,     90,     1, 0000000000000111\r\n"
        "[LINEDEFS] FORMAT: FROM VERTEX, TO VERTEX, ATTRIBUTES, TYPE, TAG, RIGHT SIDEDEF, LEFT SIDEDEF\r\n"
        "     0,      1, 0000000000011101,      0,      0,      0,     -1\r\n"
        "[SIDEDEFS] FORMAT: X, Y, UPPER TEXTURE, LOWER TEXTURE, FULL TEXTURE, FACING SECTOR\r\n"
        "     0,      0, STARTAN3, -       , ABCDEFGHI,      0\r\n"
        "[VERTEXES] FORMAT: X, Y\r\n"
        "     1,      2\r\n"
        "\r\n"
        "[SEGS] FORMAT: FROM VERTEX, TO VERTEX, ANGLE, LINEDEF, DIRECTION, OFFSET\r\n"
        "     0,      1,  16384,      0,      0,      0\r\n"
        "[SSECTORS] FORMAT: SEG COUNT, SEG START\r\n"
        "     3,      0\r\n"
        "[NODES] FORMAT: X, Y, DX, DY, RIGHT: Y_UPP,Y_LOW,X_LOW,X_UPP LEFT: Y_UPP,Y_LOW,X_LOW,X_UPP, RT_CHILD,LF_CHILD\r\n"
        "     1,      2,      3,      4,      5,      6,      7,      8,      9,     10,     11,     12, -32768,  32769\r\n"
        "[SECTORS] FORMAT: FLOOR HEIGHT, CEILING HEIGHT, FLOOR TEXTURE, CEILING TEXTURE, BRIGHTNESS, SPECIAL, TAG\r\n"
        "     0,    128, FLOOR4_8, CEIL3_5 ,    160,      9,      0\r\n"
        "[REJECT]\r\n"
        "00FF7A\r\n"
        " skipped\r\n"
        "ff\r\n"
        "[BLOCKMAP]\r\n"
        "[END]\r\n";
    ScratchDir dir;
    const RunResult result = convert(dir, text);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kStart +
                              "Converting M.MAP... \n"
                              "THINGS : 10 bytes\n"
                              "LINEDEFS : 14 bytes\n"
                              "SIDEDEFS : 30 bytes\n"
                              "VERTEXES: 4 bytes\n"
                              "SEGS: 12 bytes\n"
                              "SSECTORS: 4 bytes\n"
                              "NODES: 28 bytes\n"
                              "SECTORS : 26 bytes\n"
                              "REJECT : 4 bytes\n"
                              "BLOCKMAP : 0 bytes\n");
    // The blank line in VERTEXES writes nothing; lower-case "ff" is 0xFF.
    const std::string expected =
        table({{{80, 10}, {90, 14}, {104, 30}, {134, 4}, {138, 12}, {150, 4}, {154, 28}, {182, 26}, {208, 4},
                {212, 0}}}) +
        words({-32, 64, 90, 1, 7}) + words({0, 1, 0x1D, 0, 0, 0, -1}) + words({0, 0}) + name8("STARTAN3") +
        name8("-") + name8("ABCDEFGH") + words({0}) + words({1, 2}) + words({0, 1, 16384, 0, 0, 0}) +
        words({3, 0}) + words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -32768, -32767}) + words({0, 128}) +
        name8("FLOOR4_8") + name8("CEIL3_5") + words({160, 9, 0}) + bytes({0x00, 0xFF, 0x7A, 0xFF});
    EXPECT_EQ(dir.read("M.DRI"), expected);
}

TEST(MapImport, SectionsInAnyOrderAndTwice) {
    ScratchDir dir;
    const RunResult result = convert(dir,
                                     "[SEGS]\r\n1,2,3,4,5,6\r\n"
                                     "[VERTEXES]\r\n1,1\r\n"
                                     "[THINGS]\r\n1,2,3,4,0000000000000001\r\n"
                                     "[VERTEXES]\r\n2,2\r\n3,3\r\n"
                                     "[END]\r\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kStart + "Converting M.MAP... \nSEGS: 12 bytes\nVERTEXES: 4 bytes\nTHINGS : 10 bytes\n"
                                   "VERTEXES: 8 bytes\n");
    // Both runs of VERTEXES are written; the table names the later one.
    EXPECT_EQ(dir.read("M.DRI"),
              table({{{96, 10}, {0, 0}, {0, 0}, {106, 8}, {80, 12}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}) +
                  words({1, 2, 3, 4, 5, 6}) + words({1, 1}) + words({1, 2, 3, 4, 1}) + words({2, 2, 3, 3}));
}

TEST(MapImport, OnlyEndGivesTheEmptyTable) {
    ScratchDir dir;
    const RunResult result = convert(dir, "[END]\r\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kStart + "Converting M.MAP... \n");
    EXPECT_EQ(dir.read("M.DRI"), std::string(80, '\0'));
}

TEST(MapImport, LongLinesAreReadInPiecesOf499) {
    ScratchDir dir;
    // The first piece ends inside the spaces, so its second field is empty;
    // the rest of the line is a record of its own.
    const RunResult result = convert(dir, "[VERTEXES]\r\n1," + std::string(497, ' ') + "2\r\n[END]\r\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.read("M.DRI").substr(80), words({1, 0, 2, 0}));
}

TEST(MapImport, RefusedTextsLeaveTheOldFileAndTheWalkGoesOn) {
    struct Case {
        std::string text;
        std::string messages;
    };
    const Case cases[] = {
        {"", "Map file M.MAP ends before [END].\n"},
        {"[THINGS]\r\n1,2,3,4,0\r\n", "Map file M.MAP ends before [END].\n"},
        {"[THINGS]\r\n[VERTEXES]\r\n", "THINGS : 0 bytes\nMap file M.MAP ends before [END].\n"},
        {"[VERTEXES]\r\n1,2\r\n[FOO]\r\n[END]\r\n",
         "VERTEXES: 4 bytes\nMap file M.MAP holds a line that is no section header: [FOO]\n"},
        {"1,2\r\n[END]\r\n", "Map file M.MAP holds a line that is no section header: 1,2\n"},
        {"[things]\r\n[END]\r\n", "Map file M.MAP holds a line that is no section header: [things]\n"},
        {" [THINGS]\r\n[END]\r\n", "Map file M.MAP holds a line that is no section header:  [THINGS]\n"},
        // Lines that end in CR alone, and UTF-16 text, are named as such.
        {"[THINGS]\r1,2,3,4,0\r[END]\r", "Map file M.MAP ends its lines in CR alone: save it with LF or CR LF line "
                                         "ends.\n"},
        {std::string("\xFF\xFE[\0E\0N\0D\0]\0\r\0\n\0", 16),
         "Map file M.MAP is UTF-16 text (little-endian): save it as ASCII or UTF-8.\n"},
        {std::string("[\0E\0N\0D\0]\0", 10), "Map file M.MAP is UTF-16 text (little-endian): save it as ASCII or UTF-8.\n"},
        {std::string("\xFE\xFF\0[\0E\0N\0D\0]", 12),
         "Map file M.MAP is UTF-16 text (big-endian): save it as ASCII or UTF-8.\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("M.DRI", "old");
        dir.write("N.MUS", "n");
        const RunResult result = convert(dir, c.text);
        EXPECT_EQ(result.status, 1) << c.text;
        EXPECT_EQ(result.out, kStart + "Converting M.MAP... \n" + c.messages + "Converting N.MUS... Wrote 4 bytes.\n")
            << c.text;
        EXPECT_EQ(dir.read("M.DRI"), "old") << c.text;
        EXPECT_EQ(dir.names().size(), 4u) << c.text;  // no temporary file left
    }
}

// A record section under its header text and " HEX" is read as hex lines,
// byte for byte, into its own slot; the same header with anything else after
// it is the record section's header.
TEST(MapImport, HexFormOfARecordSection) {
    const std::string text =
        "[THINGS] HEX\r\n"
        "0100020003000400050061626364\r\n"
        "65\r\n"
        "[LINEDEFS] HEX \t\r\n"
        "\r\n"
        "[NODES] HEX\r\n"
        "[VERTEXES] HEXAGON\r\n"
        "1, 2\r\n"
        "[END]\r\n";
    ScratchDir dir;
    const RunResult result = convert(dir, text);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kStart +
                              "Converting M.MAP... \n"
                              "THINGS : 15 bytes\n"
                              "LINEDEFS : 0 bytes\n"
                              "NODES: 0 bytes\n"
                              "VERTEXES: 4 bytes\n");
    std::array<Slot, 10> slots{};
    slots[0] = {80, 15};
    slots[1] = {95, 0};
    slots[6] = {95, 0};
    slots[3] = {95, 4};
    EXPECT_EQ(dir.read("M.DRI"), table(slots) + words({1, 2, 3, 4, 5}) + "abcde" + words({1, 2}));
}

// A record line with too few fields: the scanning error names the file and
// the line number and shows the line; nothing is written for that file, the
// walk goes on, and the run ends with status 1.
TEST(MapImport, ScanningErrorFailsThatFileOnly) {
    struct Case {
        std::string text;
        std::string messages;
    };
    const Case cases[] = {
        {"[THINGS]\r\n1,2,3\r\n[END]\r\n", "Error in scanning data string in M.MAP, line 2\n1,2,3\r\n\n"},
        {"[VERTEXES]\r\n1,2\r\n\r\n[SECTORS]\r\n0,0,A,B,1,2\n[END]\r\n",
         "VERTEXES: 4 bytes\nError in scanning data string in M.MAP, line 5\n0,0,A,B,1,2\n\n"},
        // A line of 600 characters is read in pieces, and still counts as one;
        // so does a line cut by a NUL.
        {"[VERTEXES]\r\n" + std::string(600, '7') + "\r\n1\r\n[END]\r\n",
         "Error in scanning data string in M.MAP, line 2\n" + std::string(499, '7') + "\n"},
        {"[VERTEXES]\r\n" + std::string("1,2\0x\r\n", 7) + "1\n[END]\r\n",
         "Error in scanning data string in M.MAP, line 3\n1\n\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("M.DRI", "old");
        dir.write("N.MUS", "n");
        const RunResult result = convert(dir, c.text);
        EXPECT_EQ(result.status, 1) << c.text;
        EXPECT_EQ(result.out, kStart + "Converting M.MAP... \n" + c.messages + "Converting N.MUS... Wrote 4 bytes.\n")
            << c.text;
        EXPECT_EQ(dir.read("M.DRI"), "old") << c.text;
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"M.DRI", "M.MAP", "N.DRI", "N.MUS"})) << c.text;
    }
}

}  // namespace
