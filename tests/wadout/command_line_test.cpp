// The exporter's command line: usage, option folding and the end of the
// options, the entry argument's case and ':' cut, the start position, long
// paths and the start-up directory.
#include <sys/stat.h>

#include <filesystem>

#include <climits>

#include "tests/wadout/export_fixtures.h"
#include "wadout/command_line.h"

using namespace wad;
using namespace wad::wadout;

namespace {

WadBuilder small_archive() {
    WadBuilder wad;
    wad.add("PLAYPAL", "palette").add("COLORMAP", "colours");
    return wad;
}

TEST(CommandLine, UsageForBadOrMissingArguments) {
    const std::vector<Names> cases = {
        {},
        {"-x", "a.wad", "PLAYPAL"},
        {"-c"},
        {"-", "a.wad"},
        {"-q"},                              // printed also under -q
        {"-x", "-q", "a.wad"},               // the later options are still read
        {"a.wad", "PLAYPAL", "1", "extra"},  // more than three positionals
    };
    for (const auto& args : cases) {
        WadoutRun run(small_archive());
        const auto result = run.run(args);
        EXPECT_EQ(result.out, kUsage) << ::testing::PrintToString(args);
        EXPECT_EQ(result.status, 1) << ::testing::PrintToString(args);
        EXPECT_TRUE(run.outputs().empty());
    }
}

TEST(CommandLine, OptionLettersFoldAndTheRestIsIgnored) {
    WadoutRun run(small_archive());
    auto result = run.run({"-quiet", "a.wad", "PLAYPAL"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(run.dir.read("PLAYPAL.DRI"), "palette");

    result = run.run({"-Q", "-Mx", "a.wad", "COLOR"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(run.dir.read("COLORMAP.DRI"), "colours");
}

TEST(CommandLine, OptionsEndAtTheFirstPositional) {
    // -c after the WAD file name is the entry argument -C; PLAYPAL is the
    // start position 0.
    WadoutRun run(small_archive());
    const auto result = run.run({"a.wad", "-c", "PLAYPAL"});
    EXPECT_EQ(result.out, "Can't locate entry -C\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(run.outputs().empty());
}

TEST(CommandLine, EntryArgumentFoldsAndCutsAtColon) {
    struct Case {
        Names args;
        std::string out;
        int status;
        Names files;
    };
    const std::vector<Case> cases = {
        {{"a.wad", "playpal"}, "Wrote 7 bytes to PLAYPAL.DRI.\n", 0, {"PLAYPAL.DRI"}},
        {{"a.wad", "PLAYPAL:mypal"}, "Wrote 7 bytes to MYPAL.DRI.\n", 0, {"MYPAL.DRI"}},
        {{"-m", "a.wad", "PLAY:MYPAL"}, "Wrote 7 bytes to PLAYPAL.DRI.\n", 0, {"PLAYPAL.DRI"}},
        {{"a.wad", "PLAYPAL:"}, "Wrote 7 bytes to PLAYPAL.DRI.\n", 0, {"PLAYPAL.DRI"}},
        {{"a.wad", "PLAYPAL:a:b"}, "Wrote 7 bytes to A:B.DRI.\n", 0, {"A:B.DRI"}},
        {{"a.wad", ":MYPAL"}, "You must specify a full/partial WAD entry.\n", 1, {}},
        {{"-q", "a.wad", ":MYPAL"}, "", 1, {}},
        {{"a.wad"}, "You must specify a full/partial WAD entry.\n", 1, {}},
        // The cut comes before the '@' test: the batch list file is "d".
        {{"a.wad", "@d:list.txt"}, "Unable to open batch entry file d\n", 1, {}},
    };
    for (const auto& c : cases) {
        WadoutRun run(small_archive());
        const auto result = run.run(c.args);
        EXPECT_EQ(result.out, c.out) << ::testing::PrintToString(c.args);
        EXPECT_EQ(result.status, c.status) << ::testing::PrintToString(c.args);
        EXPECT_EQ(run.outputs(), c.files) << ::testing::PrintToString(c.args);
    }
}

TEST(CommandLine, BatchFileNameBeforeColonWithAlternateName) {
    WadoutRun run(small_archive());
    run.dir.write("d", "PLAYPAL\r\n");
    auto result = run.run({"a.wad", "@d:alt"});
    EXPECT_EQ(result.out, "Wrote 7 bytes to ALT.DRI.\n");
    result = run.run({"-m", "a.wad", "@d:alt"});  // -m clears the alternate name
    EXPECT_EQ(result.out, "Wrote 7 bytes to PLAYPAL.DRI.\n");
}

TEST(CommandLine, StartPositionReadsLikeADecimalNumber) {
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"0", 0},           {"abc", 0},          {"", 0},       {"  12", 12},         {"\t+12x", 12},
        {"-5", -5},         {"1e3", 1},          {"- 5", 0},    {"2147483647", INT32_MAX},
        {"99999999999", INT32_MAX},              {"-2147483648", INT32_MIN},  {"-99999999999", INT32_MIN},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(read_start_position(text), value) << text;
}

TEST(CommandLine, LongArgumentsAreTakenWhole) {
    const std::string long_name(80, 'a');
    const ExportSettings settings = read_command_line({"-l" + long_name, long_name, long_name + ":x"});
    EXPECT_EQ(settings.listing_file, long_name);
    EXPECT_EQ(settings.wad_file, long_name);
    EXPECT_EQ(settings.entry_argument, std::string(80, 'A'));
    EXPECT_EQ(settings.alternate_name, "X");

    const ExportSettings later = read_command_line({"-lone", "-ltwo", "-l", "a.wad"});
    EXPECT_TRUE(later.list);
    EXPECT_EQ(later.listing_file, "");  // a later -l replaces the name
}

// Paths of more than 100 characters, as typed, for the archive, the listing
// file and the batch list: each file is the one named, never a cut name.
TEST(CommandLine, PathsOverAHundredCharactersAreUsedWhole) {
    WadoutRun run;
    const std::string deep = std::string(60, 'd') + "/" + std::string(50, 'e');
    std::filesystem::create_directories(run.dir / deep);
    const std::string wad = deep + "/archive-with-a-long-name.wad";
    const std::string listing = deep + "/listing-with-a-long-name.txt";
    const std::string list = deep + "/batch-list-with-a-long-name.txt";
    ASSERT_GT(wad.size(), 100u);
    run.dir.write(wad, small_archive().build());
    run.dir.write(list, "COLORMAP\n");

    auto result = run.run({"-l" + listing, wad});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(run.dir.read(listing),
              "No.   Entry           Size    Position\r\n"
              "----  --------  ----------  ----------\r\n"
              "   1  PLAYPAL            7          12\r\n"
              "   2  COLORMAP           7          19\r\n");

    result = run.run({wad, "@" + list});
    EXPECT_EQ(result.out, "Wrote 7 bytes to COLORMAP.DRI.\n");
    EXPECT_EQ(result.status, 0);

    result = run.run({deep + "/missing-archive-with-a-long-name.wad", "PLAYPAL"});
    EXPECT_EQ(result.out, "Unable to open " + deep + "/missing-archive-with-a-long-name.wad\n");
    EXPECT_EQ(result.status, 1);
}

TEST(CommandLine, StartsInWadoutDirOrStaysWhereItIs) {
    WadoutRun run;
    const std::string sub = run.dir / "sub";
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    write_file(sub + "/a.wad", small_archive().build());
    RunOptions options;
    options.env["WADOUT_DIR"] = sub;
    auto result = run_wadout(run.dir.path(), {"a.wad", "PLAYPAL"}, options);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(file_exists(sub + "/PLAYPAL.DRI"));

    options.env["WADOUT_DIR"] = run.dir / "missing";  // ignored: the run stays in its directory
    result = run_wadout(sub, {"a.wad", "COLORMAP"}, options);
    EXPECT_EQ(result.out, "Wrote 7 bytes to COLORMAP.DRI.\n");
    EXPECT_TRUE(file_exists(sub + "/COLORMAP.DRI"));

    // Without WADOUT_DIR the fixed directory is /doom2; where it is missing
    // the run stays where it is.
    if (!file_exists("/doom2")) {
        RunOptions unset;
        unset.unset_env = {"WADOUT_DIR"};
        result = run_in(sub, wadout_exe(), {"a.wad", "PLAYPAL:fixed"}, unset);
        EXPECT_EQ(result.out, "Wrote 7 bytes to FIXED.DRI.\n");
        EXPECT_TRUE(file_exists(sub + "/FIXED.DRI"));
    }
}

}  // namespace
