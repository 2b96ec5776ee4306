// Raw entry files and music files: names (sanitised, alternate), the bytes
// written, the dispatch rows that end in them, and their failures.

#include "tests/wadout/export_fixtures.h"


namespace {

const std::string kWarning = "Warning WAD entry contains illegal file name characters.\n";

TEST(RawExport, SanitisedNamesWarnAndStayInTheDirectory) {
    struct Case {
        std::string entry;
        std::string file;
        bool warning;
    };
    const std::vector<Case> cases = {
        {"A[1", "A!1", true},        {"A!1", "A!1", false},     {"]*\\;[", "!!!!!", true},
        {"../X", "..!X", true},      {"A.B", "A.B", false},
    };
    for (const auto& c : cases) {
        WadBuilder wad;
        wad.add(c.entry, "bytes");
        WadoutRun run(wad);
        const auto result = run.run({"a.wad", c.entry});
        EXPECT_EQ(result.out, (c.warning ? kWarning : "") + "Wrote 5 bytes to " + c.file + ".DRI.\n") << c.entry;
        EXPECT_EQ(run.outputs(), Names{c.file + ".DRI"}) << c.entry;
        EXPECT_EQ(run.dir.read(c.file + ".DRI"), "bytes");
        // The warning also goes with an alternate name; -q silences both lines.
        EXPECT_EQ(run.run({"a.wad", c.entry + ":alt"}).out, (c.warning ? kWarning : "") + "Wrote 5 bytes to ALT.DRI.\n");
        EXPECT_EQ(run.run({"-q", "a.wad", c.entry}).out, "");
    }
    // A ':' cannot be typed in a name (it cuts the argument), but a prefix finds it.
    WadBuilder wad;
    wad.add("X:Y", "xy");
    WadoutRun run(wad);
    EXPECT_EQ(run.run({"-m", "a.wad", "X"}).out, kWarning + "Wrote 2 bytes to X!Y.DRI.\n");
}

TEST(RawExport, ExactBytesAndOverwrite) {
    std::string data;
    for (int i = 0; i < 200000; ++i) data.push_back(static_cast<char>(i * 7));
    WadBuilder wad;
    wad.add("BIG", data);
    WadoutRun run(wad);
    run.dir.write("BIG.DRI", std::string(300000, 'z'));
    const auto result = run.run({"a.wad", "BIG"});
    EXPECT_EQ(result.out, "Wrote 200000 bytes to BIG.DRI.\n");
    EXPECT_EQ(run.dir.read("BIG.DRI"), data);
}

TEST(RawExport, ConvertDispatchForMusicAndUnconvertibleData) {
    // Data that neither the picture test (width 0) nor the sound test
    // (format 0) accepts.
    const std::string plain = std::string(4, '\0') + "rest";
    WadBuilder wad;
    wad.add("D_E1M1", "MUS\x1a music").add("DSPISTOL", plain).add("OTHER", plain).add("P_START").add("WALL", plain)
        .add("P_END").add("D_INSIDE").add("S_START").add("D_SPRITE", plain).add("S_END");
    WadoutRun run(wad);
    auto result = run.run({"-c", "a.wad", "D_E1M1:song"});
    EXPECT_EQ(result.out, "Wrote 10 bytes to SONG.MUS.\n");
    EXPECT_EQ(run.dir.read("SONG.MUS"), "MUS\x1a music");
    result = run.run({"-c", "a.wad", "d_e1m1"});
    EXPECT_EQ(run.dir.read("D_E1M1.MUS"), "MUS\x1a music");  // the same bytes as the raw file
    EXPECT_EQ(run.run({"a.wad", "D_E1M1"}).out, "Wrote 10 bytes to D_E1M1.DRI.\n");
    EXPECT_EQ(run.dir.read("D_E1M1.DRI"), run.dir.read("D_E1M1.MUS"));

    result = run.run({"-c", "-m", "a.wad", "D"});
    EXPECT_EQ(result.out,
              "Wrote 10 bytes to D_E1M1.MUS.\n"
              "Wrote 8 bytes to DSPISTOL.DRI.\n"
              "Wrote 8 bytes to D_SPRITE.DRI.\n");  // in a section a D_ name is a picture or raw
    EXPECT_EQ(run.run({"-c", "a.wad", "WALL"}).out, "Wrote 8 bytes to WALL.DRI.\n");
    EXPECT_EQ(run.run({"-c", "a.wad", "OTHER"}).out, "Wrote 8 bytes to OTHER.DRI.\n");
}

// A damaged entry (a negative size, data outside the archive; for a map,
// any of its sections) is reported before its file is created: the run
// fails, and an older file of that name stays as it was.
TEST(RawExport, DamagedEntriesLeaveOlderFilesAsTheyWere) {
    const std::string thing = u16le(1) + u16le(2) + u16le(3) + u16le(4) + u16le(5);
    WadBuilder wad;
    const std::int32_t at = wad.add_loose_data(u16le(3) + u16le(11025) + u32le(100) + "abc");
    wad.add_record("LONG", at, 1000000)
        .add_record("AWAY", 1 << 30, 4)
        .add_record("BEFORE", -8, 4)
        .add_record("NEG", 12, -5)
        .add_record("D_CUT", at, 1000000)
        .add_record("DSCUT", at, 1000)
        .add("E1M1")
        .add("THINGS", thing)
        .add_record("VERTEXES", at, 400)
        .add("E1M2")
        .add("THINGS", thing)
        .add_record("REJECT", 12, -1);
    struct Case {
        Names args;
        std::string file;
        std::string out;
    };
    const std::vector<Case> cases = {
        {{"a.wad", "LONG"}, "LONG.DRI", "Entry LONG runs past the end of a.wad.\n"},
        {{"-q", "a.wad", "LONG"}, "LONG.DRI", "Entry LONG runs past the end of a.wad.\n"},
        {{"a.wad", "AWAY"}, "AWAY.DRI", "Entry AWAY runs past the end of a.wad.\n"},
        {{"a.wad", "BEFORE"}, "BEFORE.DRI", "Entry BEFORE runs past the end of a.wad.\n"},
        {{"a.wad", "NEG"}, "NEG.DRI", "Entry NEG of a.wad has a negative size.\n"},
        {{"-c", "a.wad", "D_CUT"}, "D_CUT.MUS", "Entry D_CUT runs past the end of a.wad.\n"},
        {{"-c", "a.wad", "DSCUT"}, "DSCUT.WAV", "Entry DSCUT runs past the end of a.wad.\n"},
        {{"a.wad", "E1M1"}, "E1M1.MAP", "Entry VERTEXES runs past the end of a.wad.\n"},
        {{"a.wad", "E1M2"}, "E1M2.MAP", "Entry REJECT of a.wad has a negative size.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WadoutRun run(wad);
        run.dir.write(c.file, "an older file");
        const auto result = run.run(c.args);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(run.dir.read(c.file), "an older file");
        EXPECT_EQ(run.outputs(), Names{c.file});
    }
}

TEST(RawExport, LongAlternateNameIsCut) {
    WadBuilder wad;
    wad.add("A", "a");
    WadoutRun run(wad);
    EXPECT_EQ(run.run({"a.wad", "A:abcdefghijklmnopqrst"}).out, "Wrote 1 bytes to ABCDEFGHIJKLMNO.DRI.\n");
}

}  // namespace
