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

TEST(WadDirectory, EightCharacterNamesAndManyRecords) {
    WadBuilder builder;
    for (int i = 0; i < 5000; ++i) builder.add(i % 2 ? "SSECTORS" : "THINGS", "x");
    const auto names = walk_names(builder.build());
    ASSERT_EQ(names.size(), 5000u);
    EXPECT_EQ(names[4999], "SSECTORS");
    EXPECT_EQ(names[4998], "THINGS");
}

}  // namespace
