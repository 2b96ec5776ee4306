// The export walk: the archive check, the stop rules, start positions,
// sections, the map start rule, batch runs through maps, and the messages
// with and without -q.

#include "tests/wadout/export_fixtures.h"


namespace {

// A THINGS entry of one record.
const std::string kThing = u16le(1) + u16le(2) + u16le(3) + u16le(4) + u16le(5);
// What kThing becomes in a map file. Numbers are right-aligned in their columns and the last field
// is written as 16 binary digits, so 5 gives 0000000000000101.
const std::string kThingsSection =
    "[THINGS] FORMAT: X, Y, ANGLE, TYPE, ATTRIBUTES\r\n"
    "     1,      2,      3,     4, 0000000000000101\r\n";

TEST(EntryWalk, ArchiveCheck) {
    // One archive and what a run without -q must print. With -q the text is empty in each case,
    // but the status has to stay the same, since it is then all a caller has to go by.
    struct Case {
        std::string bytes;
        std::string out;
        int status;
    };
    const std::vector<Case> cases = {
        {WadBuilder("IWAD").add("A", "a").build(), "Wrote 1 bytes to A.DRI.\n", 0},
        {WadBuilder("xWAD").add("A", "a").build(), "Wrote 1 bytes to A.DRI.\n", 0},
        {"WAD" + std::string(30, '\0'), "Not a DOOM wad file.\n", 1},
        {"PWAD\1\0\0\0\0\0\0", "Not a DOOM wad file.\n", 1},  // shorter than the header
        {"", "Not a DOOM wad file.\n", 1},
    };
    for (const auto& c : cases) {
        // The bytes are written here and not passed to the constructor, which creates no a.wad for
        // an empty string. The last case needs a file that exists and is empty, not a missing one.
        WadoutRun run;
        run.dir.write("a.wad", c.bytes);
        auto result = run.run({"a.wad", "A"});
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.status, c.status);
        result = run.run({"-q", "a.wad", "A"});
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.status, c.status);
    }
    // With no archive in the directory, the message names the file. Under -q the failure shows in
    // the status alone.
    WadoutRun none;
    EXPECT_EQ(none.run({"a.wad", "A"}).out, "Unable to open a.wad\n");
    EXPECT_EQ(none.run({"-q", "a.wad", "A"}).out, "");
    EXPECT_EQ(none.run({"-q", "a.wad", "A"}).status, 1);
}

TEST(EntryWalk, FirstMatchEndsTheWalkAndStartPositionPicksOne) {
    WadBuilder wad;
    // Data begins after the 12-byte header: "first" fills 12 to 16 and "o" is at 17, which puts
    // "second!" at 18.
    wad.add("THINGS", "first").add("OTHER", "o").add("THINGS", "second!");  // at 12 and 18
    WadoutRun run(wad);
    auto result = run.run({"a.wad", "THINGS"});
    EXPECT_EQ(result.out, "Wrote 5 bytes to THINGS.DRI.\n");
    EXPECT_EQ(run.dir.read("THINGS.DRI"), "first");

    result = run.run({"a.wad", "THINGS", "18"});
    EXPECT_EQ(result.out, "Wrote 7 bytes to THINGS.DRI.\n");
    EXPECT_EQ(run.dir.read("THINGS.DRI"), "second!");

    // A start position has to match exactly. Dropping the sign of -12 would find the first entry,
    // and searching from 13 onwards would find the one at 18.
    for (const char* start : {"-12", "13"}) {
        result = run.run({"a.wad", "THINGS", start});
        EXPECT_EQ(result.out, "Can't locate entry THINGS\n") << start;
        EXPECT_EQ(result.status, 1);
    }
    // No entry begins at 0, yet both are written. They share one name, so the second write to
    // THINGS.DRI in the same run is not refused.
    result = run.run({"-m", "a.wad", "THINGS", "0"});  // -m goes on through the directory
    EXPECT_EQ(result.out, "Wrote 5 bytes to THINGS.DRI.\nWrote 7 bytes to THINGS.DRI.\n");
}

TEST(EntryWalk, DirectoryEndsAtNulNameCountOrFileEnd) {
    WadBuilder wad;
    // The nameless record hides B, although B is whole and within the count.
    wad.add("A", "a").add("").add("B", "b");
    WadoutRun run(wad);
    EXPECT_EQ(run.run({"a.wad", "B"}).out, "Can't locate entry B\n");

    WadBuilder counted;
    counted.add("A", "a").add("B", "b");
    // The header count is 1 while two records are present, so B is out of reach.
    WadoutRun short_count(counted.build_with_count(1));
    EXPECT_EQ(short_count.run({"a.wad", "B"}).out, "Can't locate entry B\n");

    std::string cut = counted.build();
    cut.resize(cut.size() - 1);  // the second record is not whole
    WadoutRun cut_run(cut);
    // An empty entry name is rejected even with -m, where as a prefix it would match any name.
    EXPECT_EQ(cut_run.run({"-m", "a.wad", ""}).out, "You must specify a full/partial WAD entry.\n");
    // Records before the cut stay usable: the damaged end costs B, not A.
    EXPECT_EQ(cut_run.run({"-m", "a.wad", "A"}).out, "Wrote 1 bytes to A.DRI.\n");
    EXPECT_EQ(cut_run.run({"a.wad", "B"}).out, "Can't locate entry B\n");
}

TEST(EntryWalk, SectionsSelectAndMarkersNever) {
    WadBuilder wad;
    // F_SKY begins with F_ but lies before F_START, so it separates selection by section from
    // selection by name prefix.
    wad.add("F_SKY", "sky")
        .add("F_START")
        .add("FLAT1", "f1")
        .add("flat2", "f2")
        .add("F_END")
        .add("P_START")
        .add("WALL", "w")
        .add("P_END")
        .add("S_START")
        .add("S_START")  // a repeated start changes nothing
        .add("TROOA1", "t")
        .add("S_END")
        .add("AFTER", "a");
    WadoutRun run(wad);
    // Without -m, F_ means the flat section: F_SKY is passed over and the walk stops at FLAT1.
    // With -m the prefix counts as well, which adds F_SKY, and the section brings in both flats.
    auto result = run.run({"a.wad", "F_"});
    EXPECT_EQ(result.out, "Wrote 2 bytes to FLAT1.DRI.\n");
    result = run.run({"-m", "a.wad", "F_"});
    EXPECT_EQ(result.out, "Wrote 3 bytes to F_SKY.DRI.\nWrote 2 bytes to FLAT1.DRI.\nWrote 2 bytes to flat2.DRI.\n");
    EXPECT_EQ(run.run({"-m", "a.wad", "P_"}).out, "Wrote 1 bytes to WALL.DRI.\n");
    EXPECT_EQ(run.run({"-m", "a.wad", "S_"}).out, "Wrote 1 bytes to TROOA1.DRI.\n");
    // The name given is put in upper case, as the message shows, while the stored name keeps its
    // case, so "flat2" cannot match by name.
    EXPECT_EQ(run.run({"a.wad", "flat2"}).out, "Can't locate entry FLAT2\n");  // only through its section
    for (const char* marker : {"S_START", "F_END", "P_START"}) {
        result = run.run({"a.wad", marker});
        EXPECT_EQ(result.out, std::string("Can't locate entry ") + marker + "\n");
        EXPECT_EQ(result.status, 1);
    }
    EXPECT_EQ(run.run({"-m", "a.wad", "S_"}).status, 0);
}

TEST(EntryWalk, MapIsWrittenWholeAsText) {
    WadBuilder wad;
    // 0xFFF9 is read as a signed 16-bit number, 65529 - 65536 = -7. The second E1M1 is no map
    // section, so it ends the map, and it must not be exported after it.
    wad.add("E1M1").add("THINGS", kThing).add("VERTEXES", u16le(7) + u16le(0xFFF9)).add("E1M1", "data")
        .add("AFTER", "x");
    WadoutRun run(wad);  // the marker is the first record
    // The three runs must give the same file: a marker is found in lower case, -c changes nothing,
    // and start 999, which fits no record, does not rule the map out.
    for (const Names& args : {Names{"a.wad", "e1m1"}, Names{"-c", "a.wad", "E1M1"}, Names{"a.wad", "E1M1", "999"}}) {
        const auto result = run.run(args);
        EXPECT_EQ(result.out,
                  "Wrote THINGS (10 bytes)\nWrote VERTEXES (4 bytes)\nGenerated map file E1M1.MAP.\n");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(run.dir.read("E1M1.MAP"), kThingsSection +
                                                "[VERTEXES] FORMAT: X, Y\r\n"
                                                "     7,     -7\r\n"
                                                "[END]\r\n");
        EXPECT_EQ(run.outputs(), Names{"E1M1.MAP"});  // the walk ends with the map
    }
    // Map messages are printed under -q.
    EXPECT_EQ(run.run({"-q", "a.wad", "E1M1"}).out,
              "Wrote THINGS (10 bytes)\nWrote VERTEXES (4 bytes)\nGenerated map file E1M1.MAP.\n");

    // With -m and no batch list no marker is selected.
    WadoutRun prefix(wad);
    // E1M is a prefix of both E1M1 records, but just the one with data is written.
    const auto result = prefix.run({"-m", "a.wad", "E1M"});
    EXPECT_EQ(result.out, "Wrote 4 bytes to E1M1.DRI.\n");
    EXPECT_EQ(prefix.outputs(), Names{"E1M1.DRI"});
}

TEST(EntryWalk, MarkerMustBeDirectlyFollowedByThings) {
    WadBuilder wad;
    // MAP01 has LINEDEFS before its THINGS, MAP02 has a foreign entry in between, and MAP03 is
    // followed by a lower-case "things". None of them counts as a map.
    wad.add("MAP01").add("LINEDEFS", std::string(14, '\0')).add("THINGS", kThing).add("MAP02").add("OTHER")
        .add("THINGS", kThing).add("MAP03").add("things", kThing);
    WadoutRun run(wad);
    for (const char* map : {"MAP01", "MAP02", "MAP03"}) {  // names are compared with their case
        const auto result = run.run({"a.wad", map});
        EXPECT_EQ(result.out, std::string("Can't locate entry ") + map + "\n");
        EXPECT_EQ(result.status, 1);
    }
    EXPECT_TRUE(run.outputs().empty());
}

TEST(EntryWalk, MapEndsAtTheEndOfTheDirectoryAndKeepsDirectoryOrder) {
    WadBuilder wad;
    // A second THINGS does not start a new map: it is written again in its place. The empty
    // BLOCKMAP still gets its heading, and the end of the directory closes the file with [END].
    wad.add("MAP01").add("THINGS", kThing).add("REJECT", "\x01\xAB").add("BLOCKMAP").add("THINGS", kThing);
    WadoutRun run(wad);
    const auto result = run.run({"a.wad", "MAP01"});
    EXPECT_EQ(result.out,
              "Wrote THINGS (10 bytes)\nWrote REJECT (2 bytes)\nWrote BLOCKMAP (0 bytes)\nWrote THINGS (10 bytes)\n"
              "Generated map file MAP01.MAP.\n");
    EXPECT_EQ(run.dir.read("MAP01.MAP"),
              kThingsSection + "[REJECT]\r\n01AB\r\n[BLOCKMAP]\r\n" + kThingsSection + "[END]\r\n");
}

TEST(EntryWalk, BatchRunThroughConsecutiveMaps) {
    WadBuilder wad;
    // MAP02 ends MAP01 and must then be selected itself, so the record that stops a map has to be
    // looked at again. Skipping it would lose MAP02, and likewise PLAYPAL.
    wad.add("MAP01").add("THINGS", kThing).add("MAP02").add("THINGS", kThing).add("VERTEXES", std::string(4, '\0'))
        .add("PLAYPAL", "pal").add("MAP03").add("THINGS", kThing);
    WadoutRun run(wad);
    // The list has CR LF line ends, and the CR must not become part of a name.
    run.dir.write("maps.txt", "MAP01\r\nMAP02\r\nPLAYPAL\r\n");
    const auto result = run.run({"-q", "a.wad", "@maps.txt"});
    EXPECT_EQ(result.out,
              "Wrote THINGS (10 bytes)\nGenerated map file MAP01.MAP.\n"
              "Wrote THINGS (10 bytes)\nWrote VERTEXES (4 bytes)\nGenerated map file MAP02.MAP.\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(run.dir.read("MAP01.MAP"), kThingsSection + "[END]\r\n");
    EXPECT_EQ(run.dir.read("MAP02.MAP"), kThingsSection + "[VERTEXES] FORMAT: X, Y\r\n     0,      0\r\n[END]\r\n");
    EXPECT_EQ(run.dir.read("PLAYPAL.DRI"), "pal");  // the record that ends a map is handled as any other
    EXPECT_EQ(run.outputs({"maps.txt"}), (Names{"MAP01.MAP", "MAP02.MAP", "PLAYPAL.DRI"}));
}

TEST(EntryWalk, MapFileNamesStayInTheDirectory) {
    WadBuilder wad;
    // The slash and both brackets each become "!" while the dots stay, so ../M[1] gives ..!M!1!
    // and the file cannot land in the parent directory.
    wad.add("../M[1]").add("THINGS", kThing);
    WadoutRun run(wad);
    const auto result = run.run({"a.wad", "../m[1]"});
    // A marker's name maps to a file name as an entry's does.
    EXPECT_EQ(result.out, "Wrote THINGS (10 bytes)\nGenerated map file ..!M!1!.MAP.\n");
    EXPECT_EQ(run.outputs(), Names{"..!M!1!.MAP"});
}

// Unlike an empty section inside a map, which still gets its heading, an empty entry asked for by
// name counts as not found, with status 1 and no file.
TEST(EntryWalk, ZeroSizeEntriesAreNeverWrittenAlone) {
    WadBuilder wad;
    wad.add("EMPTY").add("X", "x");
    WadoutRun run(wad);
    EXPECT_EQ(run.run({"a.wad", "EMPTY"}).out, "Can't locate entry EMPTY\n");
    const auto quiet = run.run({"-q", "a.wad", "EMPTY"});
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.status, 1);
    EXPECT_TRUE(run.outputs().empty());
}

}  // namespace
