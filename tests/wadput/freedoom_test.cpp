// The importer on an archive nobody here wrote: freedoom2.wad, read back
// with the tests' own reader. Positions differ from the source's (the data
// is laid out afresh from byte 12); names, sizes and data must not.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/wadput/wadput_fixtures.h"


namespace {

using wadput_test::expect_packed_layout;

struct Freedoom {
    std::string path;
    ReadWad wad;
};

// The source's records with their data, in directory order.
void expect_same_entries(const ReadWad& actual, const ReadWad& expected, std::size_t count) {
    // Keeps the indexing of actual in range. The caller must see to it that expected holds at
    // least count records. A failed ASSERT returns from this helper only, not from the test that
    // called it.
    ASSERT_GE(actual.records.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(actual.records[i].name, expected.records[i].name) << i;
        EXPECT_EQ(actual.records[i].size, expected.records[i].size) << i;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both entries' binary data.
        EXPECT_TRUE(actual.data(actual.records[i]) == expected.data(expected.records[i])) << i;
    }
}

// Writes the batch, runs the importer and reads the new WAD back. Raw entry files named by the
// batch must already be in dir. In "-n" mode the source is not passed on, and result_out may be
// null when the console text is not needed.
ReadWad run_on_freedoom(ScratchDir& dir, const std::string& mode, const std::string& source,
                        const std::string& batch, RunResult* result_out = nullptr) {
    dir.write("b.txt", batch);
    const std::vector<std::string> args = mode == "-n" ? std::vector<std::string>{mode, "b.txt", "new.wad"}
                                                       : std::vector<std::string>{mode, "b.txt", source, "new.wad"};
    const RunResult result = run_wadput(dir.path(), args);
    // Shows at most the last 400 characters, where an error would stand: from 600 on for 1000
    // characters of output, from 0 for 300. The test on the length keeps the unsigned subtraction
    // from wrapping. EXPECT is used because ASSERT cannot return from a function with a result.
    EXPECT_EQ(result.status, 0) << result.out.substr(result.out.size() > 400 ? result.out.size() - 400 : 0);
    EXPECT_FALSE(dir.exists("xyz_123.456"));
    if (result_out) *result_out = result;
    return read_wad_file(dir / "new.wad");
}

// NOFILE.DRI is never written, yet the run must succeed: a batch line that matches no entry does
// not need its raw entry file.
TEST(WadputFreedoom, ReplaceMatchingNothingCopiesEveryEntry) {
    REQUIRE_FREEDOOM(path, "freedoom2.wad");
    const ReadWad source = read_wad_file(path);
    ScratchDir dir;
    RunResult result;
    const ReadWad copy = run_on_freedoom(dir, "-r", path, "NOFILE,NOMATCH\n", &result);
    // Replace mode keeps the source's identification, where new mode writes PWAD.
    EXPECT_EQ(copy.identification, "IWAD");
    ASSERT_EQ(copy.records.size(), source.records.size());
    expect_same_entries(copy, source, source.records.size());
    expect_packed_layout(copy);
    // One "Copying" line per entry, each closed by "Done".
    const std::string first = "Copying " + source.records[0].name + " (" +
                              std::to_string(source.records[0].size) + " bytes)...Done\n";
    EXPECT_TRUE(result.out.starts_with(first)) << result.out.substr(0, 80);
    // The batch line that matched nothing must add no line of its own, so the newlines equal the
    // records exactly.
    EXPECT_EQ(static_cast<std::size_t>(std::count(result.out.begin(), result.out.end(), '\n')),
              source.records.size());
}

// One batch line replaces every entry of its name. THINGS occurs once for each map and so tests
// many matches, the sprite a single one.
TEST(WadputFreedoom, ReplacingEveryThingsOrOneSpriteChangesExactlyThose) {
    REQUIRE_FREEDOOM(path, "freedoom2.wad");
    const ReadWad source = read_wad_file(path);
    // The first sprite of the sprite section, a name that occurs once.
    std::string sprite;
    // The bound i + 1 keeps the look at the following record in range even if S_START came last,
    // and the loop stops once a name is found.
    for (std::size_t i = 0; i + 1 < source.records.size() && sprite.empty(); ++i)
        if (source.records[i].name == "S_START") sprite = source.records[i + 1].name;
    ASSERT_FALSE(sprite.empty());

    struct Case {
        std::string entry;
        std::size_t minimum_matches;
    };
    for (const Case& c : {Case{"THINGS", 32}, Case{sprite, 1}}) {
        ScratchDir dir;
        const std::string replacement = "replacement data for " + c.entry;
        dir.write("NEW.DRI", replacement);
        const ReadWad result = run_on_freedoom(dir, "-r", path, "NEW," + c.entry + "\n");
        ASSERT_EQ(result.records.size(), source.records.size());
        std::size_t replaced = 0;
        // Records are compared at the same index, so a replaced entry must also keep its place in
        // the directory.
        for (std::size_t i = 0; i < source.records.size(); ++i) {
            const auto& record = result.records[i];
            EXPECT_EQ(record.name, source.records[i].name);
            if (record.name == c.entry) {
                ++replaced;
                EXPECT_EQ(result.data(record), replacement) << i;
            } else {
                EXPECT_EQ(record.size, source.records[i].size) << i;
                EXPECT_TRUE(result.data(record) == source.data(source.records[i])) << record.name;
            }
        }
        // If the name never occurred, the loop would pass without checking any replacement; this
        // count rules that out.
        EXPECT_GE(replaced, c.minimum_matches) << c.entry;
        expect_packed_layout(result);
    }
}

// PLAYPAL is already in the source. Append mode must leave that entry as it is and add a second
// one at the end, not replace the first.
TEST(WadputFreedoom, AppendAddsBehindTheSource) {
    REQUIRE_FREEDOOM(path, "freedoom2.wad");
    const ReadWad source = read_wad_file(path);
    ScratchDir dir;
    dir.write("A.DRI", "appended one");
    dir.write("B.DRI", "appended two");
    const ReadWad result = run_on_freedoom(dir, "-a", path, "A,PLAYPAL\nB,EXTRA\n");
    ASSERT_EQ(result.records.size(), source.records.size() + 2);
    // Only the source's own count is compared, as the result has two more records.
    expect_same_entries(result, source, source.records.size());
    EXPECT_EQ(result.records[source.records.size()].name, "PLAYPAL");
    EXPECT_EQ(result.data(result.records[source.records.size()]), "appended one");
    EXPECT_EQ(result.records.back().name, "EXTRA");
    EXPECT_EQ(result.data(result.records.back()), "appended two");
    expect_packed_layout(result);
}

// Each map is taken from the archive, packed into a map raw entry file and imported again, so the
// data that comes out can be checked against the archive itself.
TEST(WadputFreedoom, NewModeFromMapRawEntryFiles) {
    REQUIRE_FREEDOOM(path, "freedoom2.wad");
    const ReadWad source = read_wad_file(path);
    ScratchDir dir;
    std::vector<ReadRecord> expected;  // marker and entries, in directory order
    std::string batch;
    for (const std::string map : {"MAP01", "MAP07", "MAP32"}) {
        std::size_t at = 0;
        while (at < source.records.size() && source.records[at].name != map) ++at;
        // The search ends at size() when the map is absent, and records[at] onwards must not be
        // used then.
        ASSERT_LT(at, source.records.size()) << map;
        // The map's data, slot by slot, laid out in reverse slot order.
        std::vector<std::pair<int, std::string>> sections;
        expected.push_back({0, 0, map});
        for (std::size_t i = at + 1; i < source.records.size(); ++i) {
            // A map ends at the first record whose name is no section name, such as the next map's
            // marker, or at the end of the directory.
            const auto* slot = std::find(std::begin(wadput_test::kSectionNames),
                                         std::end(wadput_test::kSectionNames), source.records[i].name);
            if (slot == std::end(wadput_test::kSectionNames)) break;
            if (source.records[i].size > 0) expected.push_back(source.records[i]);
            // Inserting at the front reverses the order: slots 0, 1, 2 end up as 2, 1, 0. The slot
            // number is the name's index in the table, so the fourth name gives slot 3. The result
            // must still follow the slot order, not the order of the data in the file.
            sections.insert(sections.begin(), {static_cast<int>(slot - std::begin(wadput_test::kSectionNames)),
                                               source.data(source.records[i])});
        }
        dir.write(map + ".DRI", wadput_test::map_raw_file(sections));
        batch += map + ",*\r\n";
    }
    const ReadWad result = run_on_freedoom(dir, "-n", "", batch);
    EXPECT_EQ(result.identification, "PWAD");
    ASSERT_EQ(result.records.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(result.records[i].name, expected[i].name) << i;
        EXPECT_EQ(result.records[i].size, expected[i].size) << i;
        // The marker's record was made by hand and has no data in the source to compare with.
        if (expected[i].size > 0) {
            EXPECT_TRUE(result.data(result.records[i]) == source.data(expected[i])) << i;
        }
    }
    expect_packed_layout(result);
}

}  // namespace
