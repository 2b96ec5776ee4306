// The batch list file: 19-character pieces, trimming at the end only, upper
// case, its failures (reported before the archive is opened, also under -q),
// and batch runs.
#include "common/failure.h"
#include "tests/wadout/export_fixtures.h"
#include "wadout/batch_list.h"
#include "wadout/batch_name_set.h"

using namespace wad;
using namespace wad::wadout;

namespace {

// The names that a batch list file holding these bytes gives.
Names batch_names_from(const std::string& bytes) {
    ScratchDir dir;
    dir.write("list", bytes);
    return read_batch_list(dir / "list");
}

// The failure message, with the list's path (it differs run by run) shown
// as "list".
std::string failure_of(const std::string& bytes) {
    ScratchDir dir;
    dir.write("list", bytes);
    try {
        read_batch_list(dir / "list");
    } catch (const Failure& failure) {
        std::string message = failure.message();
        const std::string path = dir / "list";
        const auto at = message.find(path);
        if (at != std::string::npos) message.replace(at, path.size(), "list");
        return message;
    }
    return "(none)";
}

std::string invalid_at(int line) {
    return "Invalid entry in wadentry batch file list, line " + std::to_string(line) +
           " (a name has at most 8 characters)";
}

TEST(BatchList, PiecesAreTrimmedFromTheEndOnly) {
    const std::vector<std::pair<std::string, Names>> cases = {
        {"PLAYPAL\r\n  CMAP\r\n\r\n", {"PLAYPAL", "  CMAP", "\r"}},
        {"playpal\nd_e1m1", {"PLAYPAL", "D_E1M1"}},
        {"\n\n", {"\n", "\n"}},
        {"A \t\x01\r\n", {"A"}},
        {"AB\xA0\xFF\n", {"AB\xA0\xFF"}},           // codes from 128 up stay
        {"ABCDEFG            HIJ\n", {"ABCDEFG", "HIJ"}},  // 19-character pieces
        {std::string("AB\0CD\nEF\n", 9), {"AB", "EF"}},  // a piece ends at its NUL
        {std::string("A\n\0B\n", 5), {"A"}},              // an empty piece ends the list
        {"X", {"X"}},
        {"AAAAAAAA\nA", {"AAAAAAAA", "A"}},
    };
    for (const auto& [bytes, names] : cases) EXPECT_EQ(batch_names_from(bytes), names) << ::testing::PrintToString(bytes);
}

TEST(BatchList, FaultsOfTheList) {
    EXPECT_EQ(failure_of("PLAYPAL\nABCDEFGHI\n"), invalid_at(2));
    EXPECT_EQ(failure_of("  ABCDEFG\n"), invalid_at(1));
    // Leading blanks count: "  COLORMAP" holds ten characters.
    EXPECT_EQ(failure_of("PLAYPAL\r\n  COLORMAP\r\n"), invalid_at(2));
    // Lines are counted as the file's lines, not as 19-character pieces;
    // empty lines count too.
    EXPECT_EQ(failure_of("ABCDEFG            HIJ\n\n\r\nABCDEFGHIJ\n"), invalid_at(4));
    EXPECT_EQ(failure_of("A\nABCDEFG            ABCDEFGHIJ\n"), invalid_at(2));
    EXPECT_EQ(failure_of(""), "No entries in batch file");
    EXPECT_EQ(failure_of(std::string("\0\n", 2)), "No entries in batch file");

    std::string thousand;
    for (int i = 0; i < 1000; ++i) thousand += numbered_name("N", i).append("\n");
    EXPECT_EQ(batch_names_from(thousand).size(), 1000u);
    EXPECT_EQ(failure_of(thousand + "MORE\n"), "Too many entries in batch file (at most 1000).");
}

TEST(BatchList, FaultsAreReportedBeforeTheArchiveIsOpenedAndUnderQuiet) {
    struct Case {
        std::string list;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"ABCDEFGHI\n", "Invalid entry in wadentry batch file List.txt, line 1 (a name has at most 8 characters)\n"},
        {"", "No entries in batch file\n"},
    };
    for (const auto& c : cases) {
        WadoutRun run;  // no archive at all
        run.dir.write("List.txt", c.list);
        for (const Names& args : {Names{"-q", "a.wad", "@List.txt"}, Names{"a.wad", "@List.txt"}}) {
            const auto result = run.run(args);
            EXPECT_EQ(result.out, c.out);
            EXPECT_EQ(result.status, 1);
        }
    }
    WadoutRun run;
    // Opened under the name as typed, and named so.
    const auto result = run.run({"-q", "a.wad", "@List.txt"});
    EXPECT_EQ(result.out, "Unable to open batch entry file List.txt\n");
    EXPECT_EQ(result.status, 1);

    std::string many;
    for (int i = 0; i < 1001; ++i) many += numbered_name("N", i).append("\n");
    run.dir.write("many.txt", many);
    EXPECT_EQ(run.run({"a.wad", "@many.txt"}).out, "Too many entries in batch file (at most 1000).\n");
}

// The walk's set of batch names: names that differ only in their last
// characters (as numbered lists do) are all found, nothing else is.
TEST(BatchList, NameSetFindsEveryNameAndNoOther) {
    Names names;
    for (int i = 0; i < 1000; ++i) names.push_back("ZZ" + std::to_string(100000 + i));
    names.push_back("A");
    names.push_back("SKY1");
    const BatchNameSet set(names);
    const auto contains = [](const BatchNameSet& s, std::string_view name) {
        return s.contains_key(EntryName::key_of(name));
    };
    for (const std::string& name : names) EXPECT_TRUE(contains(set, name)) << name;
    for (const char* other : {"", "B", "SKY", "SKY2", "ZZ101000", "ZZ10000", "zz100000", "ZZ1000000"})
        EXPECT_FALSE(contains(set, other)) << other;
    EXPECT_FALSE(contains(set, std::string("SKY1\0", 5)));
    EXPECT_FALSE(contains(BatchNameSet(Names{}), "A"));
}

TEST(BatchList, BatchRunExportsEveryNamedEntry) {
    WadBuilder wad;
    wad.add("PLAYPAL", "pal").add("X", "x1").add("COLORMAP", "cmap").add("X", "x2").add("LIST", "list entry");
    WadoutRun run(wad);
    run.dir.write("list", "x\r\nplaypal\r\nNOTHERE\r\nPLAYPAL\r\n");
    // Start positions do not apply; the entry named like the list file is
    // selected too (the entry argument is the list's name).
    const auto result = run.run({"a.wad", "@list", "9999"});
    EXPECT_EQ(result.out,
              "Wrote 3 bytes to PLAYPAL.DRI.\n"
              "Wrote 2 bytes to X.DRI.\n"
              "Wrote 2 bytes to X.DRI.\n"
              "Wrote 10 bytes to LIST.DRI.\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(run.dir.read("X.DRI"), "x2");
    EXPECT_EQ(run.outputs({"list"}), (Names{"LIST.DRI", "PLAYPAL.DRI", "X.DRI"}));
}

// The alternate name serves every file of the run: the user named that file,
// so each entry written under it replaces the one before, whatever its name.
TEST(BatchList, AlternateNameServesEveryFileAndNothingFoundNamesTheList) {
    WadBuilder wad;
    wad.add("A", "first").add("B", "second").add("A", "third");
    WadoutRun run(wad);
    run.dir.write("list.txt", "A\nB\n");
    auto result = run.run({"a.wad", "@list.txt:one"});
    EXPECT_EQ(result.out, "Wrote 5 bytes to ONE.DRI.\nWrote 6 bytes to ONE.DRI.\nWrote 5 bytes to ONE.DRI.\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(run.dir.read("ONE.DRI"), "third");
    run.dir.write("list.txt", "B\nA\n");
    result = run.run({"a.wad", "@list.txt:one"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(run.dir.read("ONE.DRI"), "third");  // the directory's order: A, B, then A
    // The names made from entry names are still kept apart in the same run.
    WadBuilder clashing;
    clashing.add("A[1", "first").add("A]1", "second");
    WadoutRun other(clashing);
    other.dir.write("list.txt", "A[1\nA]1\n");
    result = other.run({"-q", "a.wad", "@list.txt:ONE"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(other.dir.read("ONE.DRI"), "second");
    result = other.run({"-q", "a.wad", "@list.txt"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(other.dir.read("A!1.DRI"), "first");

    run.dir.write("none.txt", "C\n");
    result = run.run({"a.wad", "@none.txt"});
    EXPECT_EQ(result.out, "Can't locate entry NONE.TXT\n");
    EXPECT_EQ(result.status, 1);
}

// A listing file is no batch list: its heading is the line named.
TEST(BatchList, AListingGivenAsAListIsRefusedAtItsHeading) {
    WadBuilder wad;
    wad.add("A", "a");
    WadoutRun run(wad);
    ASSERT_EQ(run.run({"-lentries.txt", "a.wad"}).status, 0);
    const auto result = run.run({"a.wad", "@entries.txt"});
    EXPECT_EQ(result.out, "Invalid entry in wadentry batch file entries.txt, line 1 (a name has at most 8 characters)\n");
    EXPECT_EQ(result.status, 1);
}

TEST(BatchList, ListingReadsAndChecksTheListButFiltersByItsName) {
    WadBuilder wad;
    wad.add("A", "a").add("L.TXT", "x");
    WadoutRun run(wad);
    run.dir.write("l.txt", "TOOLONGNAME\n");
    EXPECT_EQ(run.run({"-l", "a.wad", "@l.txt"}).out,
              "Invalid entry in wadentry batch file l.txt, line 1 (a name has at most 8 characters)\n");
    run.dir.write("l.txt", "A\n");
    const auto result = run.run({"-l", "a.wad", "@l.txt"});
    EXPECT_EQ(result.out,
              "No.   Entry           Size    Position\n"
              "----  --------  ----------  ----------\n"
              "   1  L.TXT              1          13\n");
    EXPECT_EQ(result.status, 0);
}

}  // namespace
