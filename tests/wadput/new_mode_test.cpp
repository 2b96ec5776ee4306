// New mode: a PWAD of the batch's raw entry files and map raw entry files,
// checked byte for byte, with its console text.
#include <gtest/gtest.h>

#include "tests/support/wad_builder.h"
#include "tests/wadput/wadput_fixtures.h"


namespace {

using wadput_test::directory_of;
using wadput_test::expect_packed_layout;
using wadput_test::map_raw_file;
using Names = std::vector<std::string>;

TEST(WadputNewMode, OnePlainEntryByteForByte) {
    ScratchDir dir;
    std::string palette;
    for (int i = 0; i < 100; ++i) palette.push_back(static_cast<char>(i * 7));
    dir.write("PAL1.DRI", palette);
    dir.write("b.txt", "PAL1,PLAYPAL\r\n");
    const RunResult result = run_wadput(dir.path(), {"-n", "b.txt", "new.wad"});
    EXPECT_EQ(result.out, "Storing entry PLAYPAL from PAL1.DRI...Wrote 100 bytes\n");
    EXPECT_EQ(result.status, 0);
    const std::string expected = "PWAD" + u32le(1) + u32le(112) + palette + wad_record(12, 100, "PLAYPAL");
    EXPECT_EQ(dir.read("new.wad"), expected);
    EXPECT_EQ(dir.names(), (Names{"PAL1.DRI", "b.txt", "new.wad"}));  // no work file left
}

TEST(WadputNewMode, EmptyFilesDuplicatesAndCase) {
    ScratchDir dir;
    dir.write("A.DRI", "aaaa");
    dir.write("EMPTY.DRI", "");
    dir.write("b.txt", "A,PLAYPAL\nEMPTY,nothing\nA,PLAYPAL\n");
    const RunResult result = run_wadput(dir.path(), {"-n", "b.txt", "new.wad"});
    EXPECT_EQ(result.out,
              "Storing entry PLAYPAL from A.DRI...Wrote 4 bytes\n"
              "Storing entry nothing from EMPTY.DRI...Wrote 0 bytes\n"
              "Storing entry PLAYPAL from A.DRI...Wrote 4 bytes\n");
    const ReadWad wad = read_wad_file(dir / "new.wad");
    EXPECT_EQ(wad.identification, "PWAD");
    EXPECT_EQ(directory_of(wad), (Names{"PLAYPAL:4", "nothing:0", "PLAYPAL:4"}));
    EXPECT_EQ(wad.records[1].position, 16);  // the end of the data so far
    expect_packed_layout(wad);
}

// Engines find a map's entries by their place after the marker: all ten are
// stored in the fixed order, a slot of length 0 as an empty entry.
TEST(WadputNewMode, MapInFixedNameOrderWithZeroLengthSlotsKeptEmpty) {
    ScratchDir dir;
    // Data in the file in another order than the table's; REJECT and NODES empty.
    dir.write("E1M1.DRI", map_raw_file({{9, "blockmap"}, {0, "things"}, {3, "vertexes"}, {1, "linedefs"},
                                        {2, "sidedefs"}, {4, "segs"}, {5, "ssectors"}, {7, "sectors"}}));
    dir.write("b.txt", "E1M1,*\n");
    const RunResult result = run_wadput(dir.path(), {"-n", "b.txt", "new.wad"});
    EXPECT_EQ(result.out,
              "Storing THINGS (6 bytes)\n"
              "Storing LINEDEFS (8 bytes)\n"
              "Storing SIDEDEFS (8 bytes)\n"
              "Storing VERTEXES (8 bytes)\n"
              "Storing SEGS (4 bytes)\n"
              "Storing SSECTORS (8 bytes)\n"
              "Storing NODES (0 bytes)\n"
              "Storing SECTORS (7 bytes)\n"
              "Storing REJECT (0 bytes)\n"
              "Storing BLOCKMAP (8 bytes)\n");
    EXPECT_EQ(result.status, 0);
    const ReadWad wad = read_wad_file(dir / "new.wad");
    EXPECT_EQ(directory_of(wad), (Names{"E1M1:0", "THINGS:6", "LINEDEFS:8", "SIDEDEFS:8", "VERTEXES:8", "SEGS:4",
                                        "SSECTORS:8", "NODES:0", "SECTORS:7", "REJECT:0", "BLOCKMAP:8"}));
    EXPECT_EQ(wad.records[0].position, 0);
    EXPECT_EQ(wad.data(wad.records[1]), "things");
    EXPECT_EQ(wad.data(wad.records[4]), "vertexes");
    EXPECT_EQ(wad.data(wad.records[10]), "blockmap");
    // An empty entry stands at the end of the data before it.
    EXPECT_EQ(wad.records[7].position, wad.records[6].position + 8);
    EXPECT_EQ(wad.records[9].position, wad.records[8].position + 7);
    expect_packed_layout(wad);
}

TEST(WadputNewMode, EntryCountCountsEveryRecord) {
    ScratchDir dir;
    std::vector<std::pair<int, std::string>> all;
    for (int slot = 0; slot < 10; ++slot) all.push_back({slot, std::string(slot + 1, 'a' + slot)});
    dir.write("MAP01.DRI", map_raw_file(all));
    dir.write("A.DRI", "one");
    dir.write("B.DRI", "two!");
    // The marker is named by FILE up to its first '.', whatever the ENTRY says.
    dir.write("M.X.DRI", map_raw_file({{0, "t"}}));
    dir.write("b.txt", "A,FIRST\nMAP01,*MAP\nB,SECOND\nM.X,*\n");
    const RunResult result = run_wadput(dir.path(), {"-n", "b.txt", "new.wad"});
    EXPECT_EQ(result.status, 0) << result.out;
    const ReadWad wad = read_wad_file(dir / "new.wad");
    EXPECT_EQ(wad.entry_count, 24);
    EXPECT_EQ(directory_of(wad),
              (Names{"FIRST:3", "MAP01:0", "THINGS:1", "LINEDEFS:2", "SIDEDEFS:3", "VERTEXES:4", "SEGS:5",
                     "SSECTORS:6", "NODES:7", "SECTORS:8", "REJECT:9", "BLOCKMAP:10", "SECOND:4", "M:0",
                     "THINGS:1", "LINEDEFS:0", "SIDEDEFS:0", "VERTEXES:0", "SEGS:0", "SSECTORS:0", "NODES:0",
                     "SECTORS:0", "REJECT:0", "BLOCKMAP:0"}));
    EXPECT_EQ(wad.data(wad.records[11]), std::string(10, 'j'));
    expect_packed_layout(wad);
}

TEST(WadputNewMode, MissingRawEntryFileStopsTheRun) {
    ScratchDir dir;
    dir.write("A.DRI", "one");
    dir.write("B.DRI", "two");
    dir.write("b.txt", "A,FIRST\nB,SECOND\nC,THIRD\nA,FOURTH\n");
    const RunResult result = run_wadput(dir.path(), {"-n", "b.txt", "new.wad"});
    EXPECT_EQ(result.out,
              "Storing entry FIRST from A.DRI...Wrote 3 bytes\n"
              "Storing entry SECOND from B.DRI...Wrote 3 bytes\n"
              "Can't find file C.DRI\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(dir.names(), (Names{"A.DRI", "B.DRI", "b.txt"}));  // no new WAD, no work file
}

}  // namespace
