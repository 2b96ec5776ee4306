// The directory listing: rows and filter, the listing file with CR LF, the
// screen's pages of 21 rows and the prompt on a terminal, and every row at
// once into a pipe or file.

#include <cinttypes>

#include "tests/wadout/export_fixtures.h"


namespace {

const std::string kHeading =
    "No.   Entry           Size    Position\n"
    "----  --------  ----------  ----------\n";
const std::string kPrompt = "\nPress ENTER to continue, Q to quit...";

std::string row(int number, const std::string& name, long size, long position, const char* end = "\n") {
    char text[100];
    std::snprintf(text, sizeof text, "%4d  %-8s  %10ld  %10ld%s", number, name.c_str(), size, position, end);
    return text;
}

// n entries E0, E1, ... of one byte each, at 12, 13, ...
WadBuilder numbered(int n) {
    WadBuilder wad;
    for (int i = 0; i < n; ++i) wad.add(numbered_name("E", i), "x");
    return wad;
}

std::string numbered_rows(int from, int to) {
    std::string text;
    for (int i = from; i < to; ++i) text += row(i + 1, numbered_name("E", i), 1, 12 + i);
    return text;
}

TEST(Listing, EveryRecordAndTheFilters) {
    WadBuilder wad;
    wad.add("MAP01").add("THINGS", "0123456789").add("DSPISTOL", "snd").add("THINGS", "ab").add("PLAYPAL", "p");
    WadoutRun run(wad);
    auto result = run.run({"-l", "a.wad"});
    EXPECT_EQ(result.out, kHeading + row(1, "MAP01", 0, 0) + row(2, "THINGS", 10, 12) + row(3, "DSPISTOL", 3, 22) +
                              row(4, "THINGS", 2, 25) + row(5, "PLAYPAL", 1, 27));
    EXPECT_EQ(result.status, 0);

    // Rows are numbered by what is listed; -m filters by prefix; the
    // alternate name plays no part; -q changes nothing.
    EXPECT_EQ(run.run({"-q", "-l", "a.wad", "things"}).out, kHeading + row(1, "THINGS", 10, 12) + row(2, "THINGS", 2, 25));
    EXPECT_EQ(run.run({"-l", "-m", "a.wad", "DS"}).out, kHeading + row(1, "DSPISTOL", 3, 22));
    EXPECT_EQ(run.run({"-l", "a.wad", "PLAYPAL:X"}).out, kHeading + row(1, "PLAYPAL", 1, 27));
    EXPECT_EQ(run.run({"-l", "a.wad", "THING"}).out, "");  // no match: nothing at all
    EXPECT_TRUE(run.outputs().empty());
}

TEST(Listing, ListingFileHasTheHeadingOnceAndCrLf) {
    WadoutRun run(numbered(30));
    auto result = run.run({"-ldir.txt", "a.wad"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 0);
    std::string expected = "No.   Entry           Size    Position\r\n----  --------  ----------  ----------\r\n";
    for (int i = 0; i < 30; ++i) expected += row(i + 1, numbered_name("E", i), 1, 12 + i, "\r\n");
    EXPECT_EQ(run.dir.read("dir.txt"), expected);

    // No match: the file is there and empty.
    result = run.run({"-ldir.txt", "a.wad", "NONE"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(run.dir.read("dir.txt"), "");
}

TEST(Listing, ScreenPagesOf21RowsOnATerminal) {
    struct Case {
        int entries;
        std::string input;
        std::string out;
    };
    const std::string page1 = kHeading + numbered_rows(0, 21) + kPrompt;
    const std::vector<Case> cases = {
        {20, "", kHeading + numbered_rows(0, 20)},
        {21, "\n", page1},  // the prompt follows the 21st row, then the listing ends
        {25, "\n", page1 + kHeading + numbered_rows(21, 25)},
        {25, "anything\n", page1 + kHeading + numbered_rows(21, 25)},
        {25, "q\n", page1},
        {25, "Quit\n", page1},
        {25, "\x04", page1},  // the end of input (Ctrl-D) counts as Q
        {45, "\n\n", page1 + kHeading + numbered_rows(21, 42) + kPrompt + kHeading + numbered_rows(42, 45)},
    };
    for (const auto& c : cases) {
        WadoutRun run(numbered(c.entries));
        RunOptions terminal;
        terminal.terminal = true;
        terminal.input = c.input;
        terminal.timeout_seconds = 20;
        const auto result = run_wadout(run.dir.path(), {"-l", "a.wad"}, terminal);
        EXPECT_EQ(result.out, c.out) << c.entries << " entries, input " << ::testing::PrintToString(c.input);
        EXPECT_EQ(result.status, 0);
    }
}

// Without a terminal at both ends nobody answers the prompt: a pipe, a file
// or /dev/null gets the heading once and every row, whatever the input.
TEST(Listing, EveryRowWithoutATerminal) {
    const std::string all = kHeading + numbered_rows(0, 45);
    WadoutRun run(numbered(45));
    EXPECT_EQ(run.run({"-l", "a.wad"}).out, all);
    EXPECT_EQ(run.run({"-l", "a.wad"}, "q\n").out, all);

    // Output to a terminal, input from elsewhere: still no prompt.
    RunOptions output_only;
    output_only.terminal = true;
    output_only.prefix = {"sh", "-c", "exec \"$0\" \"$@\" </dev/null"};
    const auto result = run_wadout(run.dir.path(), {"-l", "a.wad"}, output_only);
    EXPECT_EQ(result.out, all);
    EXPECT_EQ(result.status, 0);
}

TEST(Listing, WideNumbersPushTheRowAndShortDirectoriesEnd) {
    WadBuilder wad;
    wad.add_record("NEG", INT32_MIN, -1).add("OK", "x");
    WadoutRun run(wad.build_with_count(5));  // the file ends after two records
    const auto result = run.run({"-l", "a.wad"});
    EXPECT_EQ(result.out, kHeading + "   1  NEG               -1  -2147483648\n" + row(2, "OK", 1, 12));
    EXPECT_EQ(result.status, 0);

    WadBuilder nul;
    nul.add("A", "a").add("").add("B", "b");
    WadoutRun stop(nul);
    EXPECT_EQ(stop.run({"-l", "a.wad"}).out, kHeading + row(1, "A", 1, 12));
}

}  // namespace
