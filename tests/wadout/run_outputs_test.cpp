// What one run of wadout may write: never over the archive or the batch list
// it reads, whatever the spelling of the name; and within one run, never a
// file that an entry of another name wrote.
#include <filesystem>
#include <unistd.h>

#include "tests/support/wad_reader.h"
#include "tests/wadout/export_fixtures.h"
#include "tests/wadout/picture_test_fixtures.h"

namespace {

namespace fs = std::filesystem;

const std::string kThing = u16le(1) + u16le(2) + u16le(3) + u16le(4) + u16le(5);

// Each way of naming the archive or the batch list as an output: refused
// with the message, status 1, the input unchanged and nothing else written.
TEST(RunOutputs, NoOutputReplacesAnInput) {
    struct Case {
        std::string label;
        std::string archive_name;
        Names args;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"listing over the archive", "in.wad", {"-lin.wad", "in.wad"},
         "Will not overwrite in.wad: it is the WAD file in.wad being read\n"},
        {"another spelling", "in.wad", {"-l./in.wad", "in.wad"},
         "Will not overwrite ./in.wad: it is the WAD file in.wad being read\n"},
        {"a hard link", "in.wad", {"-lhard.wad", "in.wad"},
         "Will not overwrite hard.wad: it is the WAD file in.wad being read\n"},
        {"a symbolic link", "in.wad", {"-lsoft.wad", "in.wad"},
         "Will not overwrite soft.wad: it is the WAD file in.wad being read\n"},
        {"the listing under -q", "in.wad", {"-q", "-lin.wad", "in.wad"},
         "Will not overwrite in.wad: it is the WAD file in.wad being read\n"},
        {"a raw entry file", "FOO.DRI", {"FOO.DRI", "FOO"},
         "Will not overwrite FOO.DRI: it is the WAD file FOO.DRI being read\n"},
        {"a music file", "D_X.MUS", {"-c", "D_X.MUS", "D_X"},
         "Will not overwrite D_X.MUS: it is the WAD file D_X.MUS being read\n"},
        {"a text map file", "MAP01.MAP", {"MAP01.MAP", "MAP01"},
         "Will not overwrite MAP01.MAP: it is the WAD file MAP01.MAP being read\n"},
        {"listing over the batch list", "in.wad", {"-llist.txt", "in.wad", "@list.txt"},
         "Will not overwrite list.txt: it is the batch entry file list.txt being read\n"},
        {"raw entry file over the batch list", "in.wad", {"in.wad", "@FOO.DRI"},
         "Will not overwrite FOO.DRI: it is the batch entry file FOO.DRI being read\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WadoutRun run;
        const std::string archive = WadBuilder().add("FOO", "foo").add("D_X", "mus").add("MAP01").add("THINGS", kThing).build();
        run.dir.write(c.archive_name, archive);
        fs::create_hard_link(run.dir / c.archive_name, run.dir / "hard.wad");
        fs::create_symlink(c.archive_name, run.dir / "soft.wad");
        run.dir.write("list.txt", "FOO\r\n");
        run.dir.write("FOO.DRI", c.archive_name == "FOO.DRI" ? archive : "FOO\r\n");
        const auto before = run.dir.names();
        const auto result = run.run(c.args);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(run.dir.read(c.archive_name), archive);
        EXPECT_EQ(run.dir.read("list.txt"), "FOO\r\n");
        if (c.archive_name != "FOO.DRI") {
            EXPECT_EQ(run.dir.read("FOO.DRI"), "FOO\r\n");
        }
        EXPECT_EQ(run.dir.names(), before);
    }
    // An absolute path to the archive counts too.
    WadoutRun run(WadBuilder().add("A", "a").build());
    const std::string absolute = run.dir / "a.wad";
    const auto result = run.run({"-l" + absolute, "a.wad"});
    EXPECT_EQ(result.out, "Will not overwrite " + absolute + ": it is the WAD file a.wad being read\n");
    EXPECT_EQ(result.status, 1);
}

// Entries of different names whose files would be the same: the first is
// written, each later one is refused by name with the way out, the walk goes
// on, the run ends with status 1. An entry of the same name replaces its own
// file, and a file left by an earlier run is replaced.
TEST(RunOutputs, EntriesOfDifferentNamesNeverShareAFile) {
    WadBuilder wad;
    wad.add("A[1", "first").add("A]1", "second").add("B", "b").add("A[1", "third");
    WadoutRun run(wad);
    run.dir.write("A!1.DRI", "from an earlier run");
    const std::string warning = "Warning WAD entry contains illegal file name characters.\n";
    auto result = run.run({"-m", "a.wad", "A"});
    EXPECT_EQ(result.out, warning + "Wrote 5 bytes to A!1.DRI.\n" + warning +
                              "Entry A]1 not written: A!1.DRI already holds entry A[1 from this run; export it "
                              "with A]1:NAME to give it a name of its own.\n" +
                              warning + "Wrote 5 bytes to A!1.DRI.\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(run.dir.read("A!1.DRI"), "third");

    // The way out: the refused entry under a name of its own.
    result = run.run({"a.wad", "A]1:second"});
    EXPECT_EQ(result.out, warning + "Wrote 6 bytes to SECOND.DRI.\n");
    EXPECT_EQ(result.status, 0);

    // Under -q the refusal is still named; the rest stays quiet.
    result = run.run({"-q", "-m", "a.wad", "A"});
    EXPECT_EQ(result.out,
              "Entry A]1 not written: A!1.DRI already holds entry A[1 from this run; export it with A]1:NAME to "
              "give it a name of its own.\n");
    EXPECT_EQ(result.status, 1);
}

// Two maps whose text map files would be the same: the second is refused,
// its sections are passed over, and the batch goes on after it.
TEST(RunOutputs, MapsOfDifferentNamesNeverShareAFile) {
    WadBuilder wad;
    wad.add("M/1").add("THINGS", kThing).add("M!1").add("THINGS", kThing + kThing).add("VERTEXES", "abcd").add("X", "x");
    WadoutRun run(wad);
    run.dir.write("list.txt", "M/1\r\nM!1\r\nX\r\n");
    const auto result = run.run({"a.wad", "@list.txt"});
    EXPECT_EQ(result.out,
              "Wrote THINGS (10 bytes)\n"
              "Generated map file M!1.MAP.\n"
              "Map M!1 not written: M!1.MAP already holds map M/1 from this run.\n"
              "Wrote 1 bytes to X.DRI.\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(run.outputs({"list.txt"}), (Names{"M!1.MAP", "X.DRI"}));
    EXPECT_EQ(run.dir.read("M!1.MAP").find("[VERTEXES]"), std::string::npos);
}

// freedoom2.wad's VILE[n, VILE\n and VILE]n frames all become VILE!n: each
// of the 24 is written or refused by name, none is lost without a word.
TEST(RunOutputs, FreedoomVileFramesAreWrittenOrRefusedByName) {
    REQUIRE_FREEDOOM(path, "freedoom2.wad");
    WadoutRun run;
    ASSERT_EQ(run.run({path, "PLAYPAL:WADOUT"}).status, 0);
    fs::rename(run.dir / "WADOUT.DRI", run.dir / "wadout.pal");
    const auto result = run.run({"-q", "-m", "-c", path, "VILE"});
    EXPECT_EQ(result.status, 1);
    std::string refusals;
    for (const char* other : {"VILE\\", "VILE]"})
        for (int frame = 1; frame <= 8; ++frame) {
            const std::string name = other + std::to_string(frame);
            refusals += "Entry " + name + " not written: VILE!" + std::to_string(frame) +
                        ".PCX already holds entry VILE[" + std::to_string(frame) + " from this run; export it with " +
                        name + ":NAME to give it a name of its own.\n";
        }
    EXPECT_EQ(result.out, refusals);

    // What stays is VILE[n's picture; each refused frame can be written under
    // a name of its own.
    WadoutRun alone;
    fs::copy_file(run.dir / "wadout.pal", alone.dir / "wadout.pal");
    for (int frame = 1; frame <= 8; ++frame) {
        const std::string n = std::to_string(frame);
        ASSERT_EQ(alone.run({"-q", "-c", path, "VILE[" + n}).status, 0);
        EXPECT_EQ(run.dir.read("VILE!" + n + ".PCX"), alone.dir.read("VILE!" + n + ".PCX")) << n;
        ASSERT_EQ(alone.run({"-q", "-c", path, "VILE\\" + n + ":VILEB" + n}).status, 0);
        ASSERT_EQ(alone.run({"-q", "-c", path, "VILE]" + n + ":VILEC" + n}).status, 0);
        EXPECT_NE(alone.dir.read("VILEB" + n + ".PCX"), alone.dir.read("VILE!" + n + ".PCX")) << n;
    }
}

}  // namespace
