// The importer's argument rules and the fixed order in which it opens its
// files, each with its exact console text and exit status.
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "tests/support/wad_builder.h"
#include "tests/wadput/wadput_fixtures.h"


namespace {

using wadput_test::kUsage;

// One command line and the whole console text it must give. There is no field for the exit status,
// because every case in the table must end with status 1.
struct ArgumentCase {
    std::vector<std::string> args;
    std::string expected_out;
};

// The file missing.txt is never created, so a command line that passes the argument rules stops at
// the batch file and one that breaks them prints the usage text. The two messages tell accepted
// from refused without a real WAD.
TEST(WadputCommandLine, ArgumentRulesInOrder) {
    const std::string no_batch = "Can't open batch file missing.txt\n";
    const std::vector<ArgumentCase> cases = {
        {{}, kUsage},
        {{"/n", "missing.txt", "new.wad"}, kUsage},              // '/' is no switch character
        {{"n", "missing.txt", "new.wad"}, kUsage},
        {{"", "missing.txt", "new.wad"}, kUsage},
        {{"-n", "missing.txt"}, kUsage},                          // fewer than three
        {{"-x", "missing.txt", "new.wad"}, kUsage},
        {{"-", "missing.txt", "new.wad"}, kUsage},                // no mode letter
        {{"-r", "missing.txt", "src.wad"}, kUsage},               // replace needs four
        {{"-a", "missing.txt", "src.wad"}, kUsage},
        {{"-r", "missing.txt", "src.wad", "new.wad", "more"}, kUsage},
        {{"-a", "missing.txt", "src.wad", "new.wad", "more"}, kUsage},
        {{"-n", "missing.txt", "new.wad"}, no_batch},
        {{"-N", "missing.txt", "new.wad"}, no_batch},
        {{"-new", "missing.txt", "new.wad"}, no_batch},           // characters after the second ignored
        {{"-n", "missing.txt", "new.wad", "ignored.wad"}, no_batch},
        {{"-r", "missing.txt", "src.wad", "new.wad"}, no_batch},
        {{"-R", "missing.txt", "src.wad", "new.wad"}, no_batch},
        {{"-a", "missing.txt", "src.wad", "new.wad"}, no_batch},
        {{"-Append", "missing.txt", "src.wad", "new.wad"}, no_batch},
    };
    // One directory serves all cases. No run may create anything in it, so it has to be empty
    // again after each.
    ScratchDir dir;
    for (const auto& c : cases) {
        // Brackets keep an empty argument visible in a failure message: the case with "" first
        // reads [][missing.txt][new.wad].
        std::string joined;
        for (const auto& arg : c.args) joined += "[" + arg + "]";
        const RunResult result = run_wadput(dir.path(), c.args);
        EXPECT_EQ(result.out, c.expected_out) << joined;
        EXPECT_EQ(result.status, 1) << joined;
        EXPECT_TRUE(dir.names().empty()) << joined;
    }
}

// The mode is spelled "-new" and a fourth argument follows. The listing at the end shows that
// other.wad was not created and that new.wad, the third argument, received the data.
TEST(WadputCommandLine, NewModeIgnoresAFourthArgument) {
    ScratchDir dir;
    dir.write("b.txt", "PAL1,PLAYPAL\n");
    dir.write("PAL1.DRI", "abcd");
    const RunResult result = run_wadput(dir.path(), {"-new", "b.txt", "new.wad", "other.wad"});
    EXPECT_EQ(result.out, "Storing entry PLAYPAL from PAL1.DRI...Wrote 4 bytes\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PAL1.DRI", "b.txt", "new.wad"}));
}

// Most cases have more than one thing wrong, and the message shows which check comes first. In the
// first case the batch file and the source are missing and old.wad exists, yet only the batch file
// is reported; with b.txt in its place the missing source is reported, still ahead of old.wad.
TEST(WadputCommandLine, OpeningOrderAndItsMessages) {
    ScratchDir dir;
    const std::string source = WadBuilder("IWAD").add("PLAYPAL", "pal").build();
    dir.write("src.wad", source);
    dir.write("b.txt", "PAL1,PLAYPAL\n");
    dir.write("bad.txt", "PAL1,\n");  // would be a data error if it were read
    dir.write("old.wad", "old");

    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // The bad.txt cases show that the new WAD is checked before the batch is read, since its data
    // error never appears. Naming an input as the new WAD is caught by the rule against
    // overwriting. The path "." exists too, but as a directory it gives the message for a failed
    // creation.
    const std::vector<Case> cases = {
        {{"-r", "none.txt", "none.wad", "old.wad"}, "Can't open batch file none.txt\n"},
        {{"-r", "b.txt", "none.wad", "old.wad"}, "Can't open WAD file none.wad\n"},
        {{"-a", "b.txt", "none.wad", "new.wad"}, "Can't open WAD file none.wad\n"},
        {{"-r", "bad.txt", "src.wad", "old.wad"}, "Will not overwrite existing file old.wad\n"},
        {{"-r", "b.txt", "src.wad", "src.wad"}, "Will not overwrite existing file src.wad\n"},
        {{"-n", "b.txt", "b.txt"}, "Will not overwrite existing file b.txt\n"},
        {{"-n", "b.txt", "."}, "Can't create new WAD file .\n"},
        {{"-n", "bad.txt", "no/such/dir.wad"}, "Can't create new WAD file no/such/dir.wad\n"},
    };
    for (const auto& c : cases) {
        const RunResult result = run_wadput(dir.path(), c.args);
        // Every case has at least three arguments, so both indexes are valid.
        EXPECT_EQ(result.out, c.out) << c.args[1] << " " << c.args[2];
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"b.txt", "bad.txt", "old.wad", "src.wad"}));
        // The list of names would not reveal a file that was emptied or rewritten in place, so the
        // contents are compared as well. Later cases also rely on these files being unchanged.
        EXPECT_EQ(dir.read("src.wad"), source);
        EXPECT_EQ(dir.read("old.wad"), "old");
        EXPECT_EQ(dir.read("b.txt"), "PAL1,PLAYPAL\n");
    }
}

TEST(WadputCommandLine, ReadOnlyInputsAreRead) {
    ScratchDir dir;
    dir.write("src.wad", WadBuilder("IWAD").add("PLAYPAL", "pal").add("COLORMAP", "cm").build());
    dir.write("b.txt", "PAL1,PLAYPAL\n");
    dir.write("PAL1.DRI", "new palette");
    // The modes are set after the last write, as an ordinary owner could not write the files
    // afterwards. An input opened for writing would now fail.
    for (const char* name : {"src.wad", "b.txt", "PAL1.DRI"}) chmod((dir / name).c_str(), 0444);
    // The run may be under another user id, which must still be able to create files in this
    // directory.
    chmod(dir.path().c_str(), 0777);
    // Run as an unprivileged user when possible, so the permissions count.
    RunOptions options;
    // Root is not held back by permission bits. Without setpriv the test still runs as root, but
    // then the read-only modes prove nothing.
    if (geteuid() == 0 && file_exists("/usr/bin/setpriv"))
        options.prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    const RunResult result = run_wadput(dir.path(), {"-r", "b.txt", "src.wad", "new.wad"}, options);
    // "new palette" is 11 bytes long. PLAYPAL takes its new data in its old place, before the
    // copied COLORMAP.
    EXPECT_EQ(result.out, "Storing entry PLAYPAL from PAL1.DRI...Wrote 11 bytes\n"
                          "Copying COLORMAP (2 bytes)...Done\n");
    EXPECT_EQ(result.status, 0);
    const ReadWad wad = read_wad_file(dir / "new.wad");
    EXPECT_EQ(wadput_test::directory_of(wad), (std::vector<std::string>{"PLAYPAL:11", "COLORMAP:2"}));
}

// An existing file that cannot be written gives the message for a failed creation, whereas the
// writable old.wad of the opening order test gives the one about overwriting.
TEST(WadputCommandLine, AReadOnlyNewWadPathCannotBeCreated) {
    // Skipped here, not merely weakened: the expected message depends on the write being denied,
    // and root would not be denied.
    if (geteuid() == 0 && !file_exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv when run as root";
    ScratchDir dir;
    dir.write("b.txt", "PAL1,PLAYPAL\n");
    dir.write("PAL1.DRI", "x");
    dir.write("old.wad", "old");
    chmod((dir / "old.wad").c_str(), 0444);
    // The directory itself stays writable, so the refusal can only come from the mode of old.wad.
    chmod(dir.path().c_str(), 0777);
    RunOptions options;
    if (geteuid() == 0) options.prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    const RunResult result = run_wadput(dir.path(), {"-n", "b.txt", "old.wad"}, options);
    EXPECT_EQ(result.out, "Can't create new WAD file old.wad\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(dir.read("old.wad"), "old");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PAL1.DRI", "b.txt", "old.wad"}));
}

// Every path over 100 characters, in every mode: the batch file, the source
// WAD and the new WAD are the files named.
TEST(WadputCommandLine, LongPathsAreTakenWhole) {
    ScratchDir dir;
    // 70 + 1 + 30 = 101 characters before a file name is added, so each path built on it is over
    // 100.
    const std::string sub = std::string(70, 'd') + "/" + std::string(30, 'e');
    std::filesystem::create_directories(dir / sub);
    const std::string batch = sub + "/batch-file-with-a-long-name.txt";
    const std::string source = sub + "/source-wad-with-a-long-name.wad";
    ASSERT_GT(batch.size(), 100u);
    dir.write(batch, "PAL1,PLAYPAL\n");
    dir.write(source, WadBuilder().add("PLAYPAL", "old").build());
    dir.write("PAL1.DRI", "x");
    const std::string new_wad = sub + "/" + std::string(60, 'n') + ".wad";
    const RunResult result = run_wadput(dir.path(), {"-n", batch, new_wad});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(read_wad_file(dir / new_wad).records.size(), 1u);
    for (const char* mode : {"-r", "-a"}) {
        // The mode is part of the name, so each run gets a new WAD path of its own; an existing
        // file would be refused.
        const std::string built = sub + "/" + std::string(60, 'n') + mode + ".wad";
        const RunResult run = run_wadput(dir.path(), {mode, batch, source, built});
        EXPECT_EQ(run.status, 0) << run.out;
        // Replacing the only PLAYPAL leaves one record, while appending keeps the old one and adds
        // a second.
        EXPECT_EQ(read_wad_file(dir / built).records.size(), std::string(mode) == "-r" ? 1u : 2u);
    }
    // The long path must also appear uncut in the error message.
    const RunResult missing = run_wadput(dir.path(), {"-r", batch, source + ".missing", sub + "/x.wad"});
    EXPECT_EQ(missing.out, "Can't open WAD file " + source + ".missing\n");
}

}  // namespace
