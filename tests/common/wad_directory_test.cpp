// The header check and the directory walk: bytes 1 to 3 as the signature,
// looking ahead, and the walk's ends (entry count, NUL name, end of file);
// the names' keys the walks compare.
#include <gtest/gtest.h>

#include "common/wad_directory.h"
#include "tests/support/scratch.h"
#include "tests/support/wad_builder.h"

using namespace wad;

namespace {

std::vector<std::string> walk_names(const std::string& bytes, bool* truncated = nullptr) {
    ScratchDir dir;
    dir.write("a.wad", bytes);
    auto file = InputFile::open(dir / "a.wad");
    std::vector<std::string> names;
    auto header = read_wad_header(*file);
    if (!header) return {"<no archive>"};
    DirectoryWalk walk(*file, *header);
    while (auto entry = walk.next()) names.push_back(entry->name.text());
    if (truncated) *truncated = walk.truncated();
    return names;
}

TEST(WadDirectory, SignatureChecksBytesOneToThreeOnly) {
    EXPECT_EQ(walk_names(WadBuilder("IWAD").add("A", "x").build()), std::vector<std::string>{"A"});
    EXPECT_EQ(walk_names(WadBuilder("xWAD").add("A", "x").build()), std::vector<std::string>{"A"});
    EXPECT_EQ(walk_names("WAD" + std::string(20, '\0')), std::vector<std::string>{"<no archive>"});
    EXPECT_EQ(walk_names("PWAD\1\0\0\0"), std::vector<std::string>{"<no archive>"});
}

// A look ahead sees the records next() would give, ends where it would, and
// leaves the walk where it was.
TEST(WadDirectory, PeekLooksAheadWithoutMovingTheWalk) {
    ScratchDir dir;
    WadBuilder builder;
    builder.add("ONE", "1").add("TWO", "2").add("THREE", "3").add("").add("FIVE", "5");
    dir.write("a.wad", builder.build_with_count(5));
    auto file = InputFile::open(dir / "a.wad");
    ASSERT_TRUE(file);
    const auto header = read_wad_header(*file);
    ASSERT_TRUE(header);
    DirectoryWalk walk(*file, *header);
    EXPECT_EQ(walk.peek(1)->name.text(), "ONE");  // before the first next()
    ASSERT_EQ(walk.next()->name.text(), "ONE");
    EXPECT_EQ(walk.peek(0)->name.text(), "ONE");
    EXPECT_EQ(walk.peek(2)->name.text(), "THREE");
    EXPECT_FALSE(walk.peek(3));  // the NUL name ends the directory
    EXPECT_FALSE(walk.peek(9));
    EXPECT_EQ(walk.next()->name.text(), "TWO");
    dir.write("b.wad", builder.build_with_count(2));
    auto counted = InputFile::open(dir / "b.wad");
    DirectoryWalk two(*counted, *read_wad_header(*counted));
    ASSERT_TRUE(two.next());
    EXPECT_TRUE(two.peek(1));
    EXPECT_FALSE(two.peek(2));  // past the entry count
}

TEST(WadDirectory, WalkStopsAtCountNulNameAndFileEnd) {
    WadBuilder builder;
    builder.add("ONE", "1").add("TWO", "2").add("").add("FOUR", "4");
    EXPECT_EQ(walk_names(builder.build()), (std::vector<std::string>{"ONE", "TWO"}));
    EXPECT_EQ(walk_names(builder.build_with_count(1)), std::vector<std::string>{"ONE"});
    EXPECT_TRUE(walk_names(builder.build_with_count(0)).empty());
    EXPECT_TRUE(walk_names(builder.build_with_count(-5)).empty());

    bool truncated = false;
    WadBuilder short_dir;
    short_dir.add("ONE", "1").add("TWO", "2");
    std::string bytes = short_dir.build_with_count(0x7FFFFFFF);
    EXPECT_EQ(walk_names(bytes, &truncated), (std::vector<std::string>{"ONE", "TWO"}));
    EXPECT_TRUE(truncated);
    bytes.resize(bytes.size() - 3);  // the second record is cut short
    EXPECT_EQ(walk_names(bytes, &truncated), std::vector<std::string>{"ONE"});
    EXPECT_TRUE(truncated);
}

// Passing over records between next() calls gives the records not passed
// over, at their own indexes, and ends the walk where next() alone ends it.
TEST(WadDirectory, PassOverEndsWhereNextWould) {
    const auto kept = [](const std::string& name) { return name.size() == 3 || name == "THINGS"; };
    const auto check = [&](const std::string& bytes, const std::string& label) {
        ScratchDir dir;
        dir.write("a.wad", bytes);
        auto plain_file = InputFile::open(dir / "a.wad");
        auto passing_file = InputFile::open(dir / "a.wad");
        DirectoryWalk plain(*plain_file, *read_wad_header(*plain_file));
        DirectoryWalk passing(*passing_file, *read_wad_header(*passing_file));
        std::vector<std::pair<std::int32_t, std::string>> expected, got;
        while (auto entry = plain.next())
            if (kept(entry->name.text())) expected.emplace_back(plain.index(), entry->name.text());
        while (true) {
            passing.pass_over([&](std::uint64_t key) {
                EntryName name;
                for (int i = 0; i < 8; ++i) name.field[i] = static_cast<std::uint8_t>(key >> (8 * i));
                return !kept(name.text());
            });
            const auto entry = passing.next();
            if (!entry) break;
            got.emplace_back(passing.index(), entry->name.text());
        }
        EXPECT_EQ(got, expected) << label;
        EXPECT_EQ(passing.truncated(), plain.truncated()) << label;
    };
    WadBuilder builder;
    builder.add("ONE", "1").add("SKIPPED", "2").add("TWO", "2").add("GONE", "x").add("").add("SIX", "6");
    check(builder.build(), "a NUL name after passed records");
    check(builder.build_with_count(4), "the count reached while passing");
    check(builder.build_with_count(2), "the count reached at a kept record");
    WadBuilder short_dir;
    short_dir.add("ONE", "1").add("SKIPPED", "2").add("PASSED", "3");
    std::string bytes = short_dir.build_with_count(0x7FFFFFFF);
    check(bytes, "the file ends after passed records");
    bytes.resize(bytes.size() - 3);
    check(bytes, "the file ends inside a passed record");
    WadBuilder many;  // several of the walk's blocks, kept records here and there
    for (int i = 0; i < 9000; ++i) many.add(i % 997 == 0 ? "KEY" : i == 8999 ? "THINGS" : "PASSED", "x");
    check(many.build(), "many records");
}

TEST(WadDirectory, EightCharacterNamesAndManyRecords) {
    WadBuilder builder;
    for (int i = 0; i < 5000; ++i) builder.add(i % 2 ? "SSECTORS" : "THINGS", "x");
    const auto names = walk_names(builder.build());
    ASSERT_EQ(names.size(), 5000u);
    EXPECT_EQ(names[4999], "SSECTORS");
    EXPECT_EQ(names[4998], "THINGS");
}

// A name's key is the key of its text, whatever bytes follow its first NUL
// in the field: names equal as text have equal keys, others do not.
TEST(EntryNameKey, IsTheKeyOfTheTextUpToTheFirstNul) {
    std::uint32_t seed = 7;
    const auto next_byte = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(seed >> 16);
    };
    for (int round = 0; round < 20000; ++round) {
        EntryName name;
        for (auto& byte : name.field) byte = next_byte();
        // A NUL at a random place (or none), with non-NUL bytes after it.
        const std::size_t nul = next_byte() % 9;
        if (nul < 8) name.field[nul] = 0;
        for (std::size_t i = nul + 1; i < 8; ++i) name.field[i] |= 1;
        const std::string text = name.text();
        ASSERT_EQ(name.key(), EntryName::key_of(text)) << round;
        ASSERT_EQ(name.key(), EntryName::from_text(text).key());
    }
    EXPECT_EQ(EntryName::from_text("").key(), 0u);
    EXPECT_EQ(EntryName::key_of("A"), 0x41u);
    EXPECT_EQ(EntryName::key_of("ABCDEFGHI"), 0u);  // longer than a name
    EXPECT_EQ(EntryName::key_of(std::string_view("A\0B", 3)), 0u);
    EXPECT_NE(EntryName::from_text("\xff\x80").key(), EntryName::from_text("\xff").key());
}

// The one extent check both wadout and wadput make: an empty entry lies
// anywhere; data must lie wholly inside the archive.
TEST(WadEntry, ExtentAgainstTheArchiveSize) {
    const struct {
        std::int32_t position, size;
        WadEntry::Extent extent;
    } cases[] = {
        {0, 0, WadEntry::Extent::inside},       {-5, 0, WadEntry::Extent::inside},
        {90, 10, WadEntry::Extent::inside},     {91, 10, WadEntry::Extent::past_end},
        {-1, 1, WadEntry::Extent::past_end},    {0, -1, WadEntry::Extent::negative_size},
        {2147483647, 1, WadEntry::Extent::past_end},
    };
    for (const auto& c : cases) {
        WadEntry entry;
        entry.position = c.position;
        entry.size = c.size;
        EXPECT_EQ(entry.extent(100), c.extent) << c.position << " + " << c.size;
    }
}

}  // namespace
