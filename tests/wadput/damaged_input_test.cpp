// Damaged inputs and the files around a run: nothing is padded or trusted,
// a failed run leaves no new WAD and no work file, and a file already
// named like the work file is never touched.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/wad_builder.h"
#include "tests/wadput/wadput_fixtures.h"


namespace {

using wadput_test::map_raw_file;
using Names = std::vector<std::string>;

struct Case {
    std::string label;
    std::vector<std::string> args;
    std::string source;     // src.wad, when not empty
    std::string map_file;   // M.DRI, when not empty
    std::string out;
};

TEST(WadputDamagedInput, ReportedWithNothingLeftBehind) {
    const std::string good_map = map_raw_file({{0, "things"}, {1, "lines"}});
    std::string past_end = good_map;
    past_end.replace(44, 4, u32le(6));  // LINEDEFS one byte longer than the file holds
    std::string beyond = good_map;
    beyond.replace(4, 4, u32le(0xFFFFFFF0));  // LINEDEFS far past the end

    WadBuilder past_source;
    past_source.add("A", "a").add_record("THINGS", 12, 100);
    WadBuilder negative_source;
    negative_source.add("A", "a").add_record("THINGS", 12, -1);
    WadBuilder outside_source;
    outside_source.add("A", "a").add_record("THINGS", -4, 2);
    WadBuilder short_directory;
    short_directory.add("A", "a").add("B", "b");

    const std::vector<std::string> n = {"-n", "b.txt", "new.wad"};
    const std::vector<std::string> r = {"-r", "b.txt", "src.wad", "new.wad"};
    const std::vector<std::string> a = {"-a", "b.txt", "src.wad", "new.wad"};
    const std::vector<Case> cases = {
        {"short table", n, "", good_map.substr(0, 79), "Map file M.DRI is shorter than its 80-byte section table\n"},
        {"empty map", n, "", "", "Map file M.DRI is shorter than its 80-byte section table\n"},
        {"section past end", n, "", past_end, "Map file M.DRI: LINEDEFS runs past the end of the file\n"},
        {"section far out", n, "", beyond, "Map file M.DRI: LINEDEFS runs past the end of the file\n"},
        {"no marker name", {"-n", "dot.txt", "new.wad"}, "", good_map, "Map file .M.DRI has no name before its first '.'\n"},
        {"record past end", r, past_source.build(), good_map,
         "Copying A (1 bytes)...Done\nEntry THINGS of WAD file src.wad runs past the end of the file\n"},
        {"negative size", a, negative_source.build(), good_map,
         "Copying A (1 bytes)...Done\nEntry THINGS of WAD file src.wad has a negative size\n"},
        {"negative position", a, outside_source.build(), good_map,
         "Copying A (1 bytes)...Done\nEntry THINGS of WAD file src.wad runs past the end of the file\n"},
        {"short directory", a, short_directory.build_with_count(3), good_map,
         "Copying A (1 bytes)...Done\nCopying B (1 bytes)...Done\n"
         "Directory of WAD file src.wad ends after 2 of its 3 entries\n"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        dir.write("b.txt", "M,*\n");
        dir.write("dot.txt", ".M,*\n");
        dir.write("M.DRI", c.map_file);
        dir.write(".M.DRI", c.map_file);
        if (!c.source.empty()) dir.write("src.wad", c.source);
        const RunResult result = run_wadput(dir.path(), c.args);
        EXPECT_EQ(result.out, c.out) << c.label;
        EXPECT_EQ(result.status, 1) << c.label;
        EXPECT_FALSE(dir.exists("new.wad")) << c.label;
        EXPECT_FALSE(dir.exists("xyz_123.456")) << c.label;
    }
}

TEST(WadputWorkFile, AnExistingWorkFileIsLeftAlone) {
    ScratchDir dir;
    dir.write("b.txt", "A,ENTRY\n");
    dir.write("A.DRI", "a");
    dir.write("xyz_123.456", "someone's data");
    const RunResult result = run_wadput(dir.path(), {"-n", "b.txt", "new.wad"});
    EXPECT_EQ(result.out, "Will not overwrite existing work file xyz_123.456\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(dir.read("xyz_123.456"), "someone's data");
    EXPECT_EQ(dir.names(), (Names{"A.DRI", "b.txt", "xyz_123.456"}));
}

TEST(WadputWorkFile, WorkFileThatCannotBeCreated) {
    // The new WAD takes the work file's name, so the work file cannot be made.
    ScratchDir dir;
    dir.write("b.txt", "A,ENTRY\n");
    dir.write("A.DRI", "a");
    const RunResult named = run_wadput(dir.path(), {"-n", "b.txt", "xyz_123.456"});
    EXPECT_EQ(named.out, "Can't create work file xyz_123.456\n");
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(dir.names(), (Names{"A.DRI", "b.txt"}));

    // A current directory that cannot be written, with the new WAD elsewhere.
    if (geteuid() == 0 && !file_exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv when run as root";
    ASSERT_EQ(mkdir((dir / "locked").c_str(), 0555), 0);
    chmod(dir.path().c_str(), 0777);
    dir.write("locked/b.txt", "A,ENTRY\n");
    RunOptions options;
    if (geteuid() == 0) options.prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    const RunResult locked = run_wadput(dir / "locked", {"-n", "b.txt", "../new.wad"}, options);
    EXPECT_EQ(locked.out, "Can't create work file xyz_123.456\n");
    EXPECT_EQ(locked.status, 1);
    EXPECT_FALSE(dir.exists("new.wad"));
}

TEST(WadputWriteFailure, AFullDiskIsReportedAndTheNewWadRemoved) {
    ScratchDir dir;
    WadBuilder source;
    source.add("BIG", std::string(8000, 'b')).add("SMALL", "s");
    dir.write("src.wad", source.build());
    dir.write("b.txt", "A,ENTRY\n");
    dir.write("A.DRI", "a");
    // Files may grow to 4 blocks of 512 bytes; the program ignores SIGXFSZ, so a
    // write past that fails the way a full disk does.
    RunOptions options;
    options.prefix = {"sh", "-c", "ulimit -f 4; exec \"$0\" \"$@\""};
    const RunResult result = run_wadput(dir.path(), {"-a", "b.txt", "src.wad", "new.wad"}, options);
    EXPECT_EQ(result.out, "Copying BIG (8000 bytes)...\nError writing file new.wad.\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(dir.names(), (Names{"A.DRI", "b.txt", "src.wad"}));
}

// The first write that fails ends the run at once: no "Wrote" for the entry
// it belonged to, no entry after it, nothing left behind.
TEST(WadputWriteFailure, TheFirstFailedWriteEndsTheRun) {
    ScratchDir dir;
    dir.write("SMALL.DRI", std::string(100, 's'));
    dir.write("BIG.DRI", std::string(300000, 'b'));
    dir.write("AFTER.DRI", "after");
    dir.write("b.txt", "SMALL,SMALL\nBIG,BIG\nAFTER,AFTER\n");
    RunOptions options;
    options.prefix = {"sh", "-c", "ulimit -f 97; exec \"$0\" \"$@\""};
    const RunResult result = run_wadput(dir.path(), {"-n", "b.txt", "new.wad"}, options);
    EXPECT_EQ(result.out,
              "Storing entry SMALL from SMALL.DRI...Wrote 100 bytes\n"
              "Storing entry BIG from BIG.DRI...\n"
              "Error writing file new.wad.\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(dir.names(), (Names{"AFTER.DRI", "BIG.DRI", "SMALL.DRI", "b.txt"}));
}

// Entries separated by padding are written together; when the disk fills
// in the middle of them, the entries written whole are done and the failure
// comes at the entry it cut: in a small run, and in a large one whose disk
// space is set aside before it is written.
TEST(WadputWriteFailure, AFullDiskInAPaddedRunStopsAtTheEntryItCuts) {
    struct Case {
        std::size_t entry_size;
        const char* blocks;  // of 512 bytes: the header and E1 fit, E2 does not
    };
    for (const Case& c : {Case{300, "1"}, Case{200000, "500"}}) {
        ScratchDir dir;
        WadBuilder source;
        for (const char* name : {"E1", "E2", "E3"}) {
            source.add_record(name, source.add_loose_data(std::string(c.entry_size, name[1])),
                              static_cast<std::int32_t>(c.entry_size));
            source.add_loose_data("pad");
        }
        dir.write("src.wad", source.build());
        dir.write("b.txt", "A,NONE\n");
        RunOptions options;
        options.prefix = {"sh", "-c", std::string("ulimit -f ") + c.blocks + "; exec \"$0\" \"$@\""};
        const RunResult result = run_wadput(dir.path(), {"-r", "b.txt", "src.wad", "new.wad"}, options);
        const std::string size = std::to_string(c.entry_size);
        EXPECT_EQ(result.out, "Copying E1 (" + size + " bytes)...Done\nCopying E2 (" + size +
                                  " bytes)...\nError writing file new.wad.\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(dir.names(), (Names{"b.txt", "src.wad"}));
    }
}

// An entry that would carry the new WAD past its 2 GB of signed positions
// is refused before it is copied, the message on a line of its own. The
// source is a sparse file of just over 2 GB: its data is a hole.
TEST(WadputTooLarge, RefusalStandsOnItsOwnLine) {
    ScratchDir dir;
    const std::uint32_t size = 0x7FFFFFF4;  // 12 header bytes + size = one byte past the largest position
    std::string head = "IWAD" + u32le(1) + u32le(12) + wad_record(28, static_cast<std::int32_t>(size), "BIG");
    dir.write("src.wad", head);
    ASSERT_EQ(truncate((dir / "src.wad").c_str(), static_cast<off_t>(28) + size), 0);
    dir.write("b.txt", "A,NONE\n");
    const RunResult result = run_wadput(dir.path(), {"-r", "b.txt", "src.wad", "new.wad"});
    EXPECT_EQ(result.out, "Copying BIG (2147483636 bytes)...\nNew WAD file new.wad would be larger than 2 GB\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(dir.names(), (Names{"b.txt", "src.wad"}));
}

// A raw entry file that is the new WAD itself is refused at once (it would
// be read while it grows). The file size limit only keeps a run that does
// not refuse it from running away.
TEST(WadputSelf, TheNewWadIsNoRawEntryFile) {
    for (const char* mode : {"-n", "-a"}) {
        SCOPED_TRACE(mode);
        ScratchDir dir;
        dir.write("A.DRI", "abcd");
        dir.write("b.txt", "A,A\nnew,SELF\n");
        dir.write("src.wad", WadBuilder().add("S", "s").build());
        RunOptions options;
        options.prefix = {"sh", "-c", "ulimit -f 2000; exec \"$0\" \"$@\""};
        const Names args = std::string(mode) == "-n" ? Names{"-n", "b.txt", "new.DRI"}
                                                     : Names{"-a", "b.txt", "src.wad", "new.DRI"};
        const RunResult result = run_wadput(dir.path(), args, options);
        const std::string copied = std::string(mode) == "-a" ? "Copying S (1 bytes)...Done\n" : "";
        EXPECT_EQ(result.out, copied +
                                  "Storing entry A from A.DRI...Wrote 4 bytes\n"
                                  "Will not read new.DRI: it is the new WAD file new.DRI being written\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(dir.names(), (Names{"A.DRI", "b.txt", "src.wad"}));
    }
}

}  // namespace
