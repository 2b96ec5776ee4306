// The converter's driver as a user meets it: banner and prompt, the answers
// that start a run, the dispatch by extension in sorted order, and the exit
// status of runs that end on a fatal error.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "tests/rawgen/rawgen_fixtures.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"


namespace {

using namespace rawgen_test;
namespace fs = std::filesystem;

// Permissions only bind an unprivileged user: as root, the runs that test
// them go through setpriv as nobody.
RunOptions unprivileged(const ScratchDir& dir) {
    RunOptions options;
    if (geteuid() == 0) {
        options.prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        fs::permissions(dir.path(), fs::perms::all);
    }
    return options;
}

void make_read_only(const ScratchDir& dir, const std::string& name) {
    fs::permissions(dir / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

TEST(RawgenDriver, AnswersThatStartOrDeclineTheRun) {
    struct Case {
        std::string answer;
        bool runs;
    };
    const Case cases[] = {
        {"Y\n", true}, {"y\n", true}, {"yes\n", true}, {"Y", true},     {" Y\n", false},
        {"\n", false}, {"", false},   {"n\n", false},  {"N\r\n", false},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("A.MUS", "x");
        const RunResult result = run_rawgen(dir.path(), c.answer);
        EXPECT_EQ(result.status, 0) << c.answer;
        if (c.runs) {
            EXPECT_EQ(result.out, kStart + "Converting A.MUS... Wrote 4 bytes.\n") << c.answer;
            EXPECT_TRUE(dir.exists("A.DRI"));
        } else {
            EXPECT_EQ(result.out, kBanner) << c.answer;
            EXPECT_FALSE(dir.exists("A.DRI")) << c.answer;
        }
    }
}

TEST(RawgenDriver, EmptyDirectoryPrintsOnlyTheStart) {
    ScratchDir dir;
    dir.write("README", "no dot");
    dir.write("notes.txt", "other extension");
    const RunResult result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kStart);
}

TEST(RawgenDriver, DispatchesByExtensionInAnyCaseAndSortedOrder) {
    ScratchDir dir;
    dir.write("b.mus", "12345");
    dir.write("A.MuS", "1");
    dir.write("C.wav", wav_file(11025, 1, "\x80"));
    dir.write("D.Map", "[END]\r\n");
    dir.write("E.pcx", pcx_image(64, 64, std::vector<std::uint8_t>(4096, 3)));
    dir.write("F.MUSIC", "longer extension");
    dir.write("G.MU", "shorter extension");
    dir.write("two.dots.mus", "extension after the first dot");
    dir.write("H.DRI", "passed over");
    std::filesystem::create_directory(dir / "SUB.MUS");  // a directory is no input
    const RunResult result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kStart +
                              "Converting A.MuS... Wrote 4 bytes.\n"
                              "Converting C.wav... Wrote 12 bytes.\n"
                              "Converting D.Map... \n"
                              "Converting E.pcx... Wrote 4096 bytes.\n"
                              "Converting b.mus... Wrote 8 bytes.\n");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.DRI", "A.MuS", "C.DRI", "C.wav", "D.DRI", "D.Map", "E.DRI",
                                                     "E.pcx", "F.MUSIC", "G.MU", "H.DRI", "SUB.MUS", "b.DRI",
                                                     "b.mus", "two.dots.mus"}));
    EXPECT_EQ(dir.read("H.DRI"), "passed over");
    EXPECT_EQ(dir.read("b.DRI"), std::string("12345\0\0\0", 8));
}

// Files of one base name would write one raw entry file: each is refused,
// naming the others, nothing is written for that name (an older raw entry
// file stays), and the walk goes on with status 1. Other spellings of the
// base are other names, and a subdirectory or a name with two dots is none.
TEST(RawgenDriver, OneBaseNameWithTwoConvertibleFilesIsRefused) {
    ScratchDir dir;
    dir.write("FOO.MUS", "music");
    dir.write("FOO.WAV", wav_file(11025, 0, ""));
    dir.write("FOO.DRI", "old");
    dir.write("TROOA1.PCX", pcx_image(1, 1, {5}));
    dir.write("TROOA1.dgh", "1,1,0,0\r\n");
    dir.write("TROOA1.PNG", "a PNG");
    dir.write("TROOA1.map", "[END]\r\n");
    dir.write("foo.mus", "other");
    dir.write("FOO.X.PCX", "no input");
    fs::create_directory(dir / "TROOA1.WAV");
    const RunResult result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kStart +
                              "Converting FOO.MUS... Can't convert FOO.MUS: FOO.WAV would write FOO.DRI too (keep one "
                              "of them).\n"
                              "Converting FOO.WAV... Can't convert FOO.WAV: FOO.MUS would write FOO.DRI too (keep one "
                              "of them).\n"
                              "Converting TROOA1.PCX... Can't convert TROOA1.PCX: TROOA1.PNG and TROOA1.map would "
                              "write TROOA1.DRI too (keep one of them).\n"
                              "Converting TROOA1.PNG... Can't convert TROOA1.PNG: TROOA1.PCX and TROOA1.map would "
                              "write TROOA1.DRI too (keep one of them).\n"
                              "Converting TROOA1.map... Can't convert TROOA1.map: TROOA1.PCX and TROOA1.PNG would "
                              "write TROOA1.DRI too (keep one of them).\n"
                              "Converting foo.mus... Wrote 8 bytes.\n");
    EXPECT_EQ(dir.read("FOO.DRI"), "old");
    EXPECT_FALSE(dir.exists("TROOA1.DRI"));
    EXPECT_EQ(dir.read("foo.DRI"), std::string("other\0\0\0", 8));
}

TEST(RawgenDriver, ReadOnlyInputsConvert) {
    ScratchDir dir;
    dir.write("A.MUS", "abcd");
    dir.write("B.WAV", wav_file(8000, 4, "wxyz"));
    dir.write("C.MAP", "[VERTEXES]\r\n1,2\r\n[END]\r\n");
    dir.write("D.PCX", pcx_image(1, 1, {5}));
    dir.write("D.DGH", "1,1,0,0\r\n");
    for (const char* name : {"A.MUS", "B.WAV", "C.MAP", "D.PCX", "D.DGH"}) make_read_only(dir, name);
    const RunResult result = run_rawgen(dir.path(), "Y\n", unprivileged(dir));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kStart +
                              "Converting A.MUS... Wrote 4 bytes.\n"
                              "Converting B.WAV... Wrote 12 bytes.\n"
                              "Converting C.MAP... \nVERTEXES: 4 bytes\n"
                              "Converting D.PCX... Wrote 20 bytes.\n");
    EXPECT_EQ(dir.read("A.DRI"), "abcd");
}

// An input that cannot be opened fails that file only: its message, nothing
// written for it, the walk going on, status 1.
TEST(RawgenDriver, InputsThatCannotBeOpenedFailThoseFilesOnly) {
    ScratchDir dir;
    for (const char* name : {"A.MAP", "B.MUS", "C.PCX", "D.WAV"}) {
        dir.write(name, "x");
        fs::permissions(dir / name, fs::perms::none);
    }
    dir.write("E.MUS", "e");
    const RunResult result = run_rawgen(dir.path(), "Y\n", unprivileged(dir));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kStart +
                              "Converting A.MAP... Can't open files.\n"
                              "Converting B.MUS... Can't convert.\n"
                              "Converting C.PCX... Can't convert.\n"
                              "Converting D.WAV... Can't convert.\n"
                              "Converting E.MUS... Wrote 4 bytes.\n");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.MAP", "B.MUS", "C.PCX", "D.WAV", "E.DRI", "E.MUS"}));
}

// A read-only raw entry file is not replaced behind the user's back: the
// output counts as one that cannot be created.
TEST(RawgenDriver, ReadOnlyRawEntryFileIsKept) {
    ScratchDir dir;
    dir.write("A.MUS", "new");
    dir.write("A.DRI", "old");
    make_read_only(dir, "A.DRI");
    const RunResult result = run_rawgen(dir.path(), "Y\n", unprivileged(dir));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kStart + "Converting A.MUS... Can't convert.\n");
    EXPECT_EQ(dir.read("A.DRI"), "old");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.DRI", "A.MUS"}));
}

// An output that cannot be created ends that file's conversion; the walk
// goes on with the next file and the run ends with status 1.
TEST(RawgenDriver, OutputThatCannotBeCreatedFailsThatFileOnly) {
    struct Case {
        std::string input;
        std::string content;
        std::string message;
    };
    const Case cases[] = {
        {"A.MUS", "x", "Converting A.MUS... Can't convert.\n"},
        {"A.WAV", wav_file(1, 0, ""), "Converting A.WAV... Can't convert.\n"},
        {"A.PCX", pcx_image(64, 64, std::vector<std::uint8_t>(4096, 1)), "Converting A.PCX... Can't convert.\n"},
        {"A.MAP", "[END]\r\n", "Converting A.MAP... Can't open files.\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write(c.input, c.content);
        std::filesystem::create_directory(dir / "A.DRI");
        dir.write("B.MUS", "y");
        const RunResult result = run_rawgen(dir.path());
        EXPECT_EQ(result.status, 1) << c.input;
        EXPECT_EQ(result.out, kStart + c.message + "Converting B.MUS... Wrote 4 bytes.\n") << c.input;
        EXPECT_EQ(dir.read("B.DRI"), std::string("y\0\0\0", 4)) << c.input;
        EXPECT_EQ(dir.names().size(), 4u) << c.input;  // no temporary file is left
    }
}

// A write that fails (here under a shell's file size limit) names
// the raw entry file, not the temporary one, and leaves the older file; the
// walk goes on with the next file.
TEST(RawgenDriver, FailedWriteNamesTheRawEntryFileAndKeepsTheOlderOne) {
    ScratchDir dir;
    dir.write("A.MUS", std::string(300000, 'm'));
    dir.write("A.DRI", "old");
    dir.write("B.MUS", "b");
    RunOptions options;
    options.prefix = {"sh", "-c", "ulimit -f 97; exec \"$0\" \"$@\""};
    const RunResult result = run_rawgen(dir.path(), "Y\n", options);
    EXPECT_EQ(result.out, kStart + "Converting A.MUS... Error writing file A.DRI.\nConverting B.MUS... Wrote 4 bytes.\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(dir.read("A.DRI"), "old");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.DRI", "A.MUS", "B.DRI", "B.MUS"}));
}

// A directory that cannot be read converts nothing, and says so: status 1.
TEST(RawgenDriver, UnreadableDirectoryIsAFailure) {
    ScratchDir dir;
    RunOptions options = unprivileged(dir);
    const std::string work = dir / "work";
    fs::create_directory(work);
    write_file(work + "/A.MUS", "mus");
    fs::permissions(work, fs::perms::owner_write | fs::perms::owner_exec | fs::perms::others_write |
                              fs::perms::others_exec);
    const RunResult result = run_rawgen(work, "Y\n", options);
    fs::permissions(work, fs::perms::all);
    EXPECT_EQ(result.out, kStart + "Can't read the directory.\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(file_exists(work + "/A.DRI"));
}

// Root may write any file, so a read-only raw entry file is replaced; it
// keeps its mode, as every replaced raw entry file does.
TEST(RawgenDriver, ReplacedFileKeepsItsMode) {
    ScratchDir dir;
    dir.write("A.MUS", "newer");
    dir.write("A.DRI", "old");
    dir.write("B.MUS", "b");
    dir.write("B.DRI", "old");
    fs::permissions(dir / "B.DRI", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    if (geteuid() == 0) make_read_only(dir, "A.DRI");
    const auto mode_of = [&](const char* name) { return fs::status(dir / name).permissions(); };
    const auto a_mode = mode_of("A.DRI");
    const RunResult result = run_rawgen(dir.path());
    if (geteuid() == 0) {
        EXPECT_EQ(result.status, 0) << result.out;
        EXPECT_EQ(dir.read("A.DRI"), std::string("newer\0\0\0", 8));
        EXPECT_EQ(mode_of("A.DRI"), a_mode);
    }
    EXPECT_EQ(dir.read("B.DRI"), std::string("b\0\0\0", 4));
    EXPECT_EQ(mode_of("B.DRI"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
