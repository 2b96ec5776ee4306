// A staged folder: removed with everything in it unless it went into place,
// and never moved over anything that appeared under its name meanwhile.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/failure.h"
#include "common/signal_cleanup.h"
#include "common/staged_folder.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

std::size_t entries_in(const fs::path& directory) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
}

TEST(StagedFolder, GoesIntoPlaceWholeOrLeavesNothing) {
    ScratchDir dir;
    const std::string target = dir / "tree";
    {
        auto staged = wad::StagedFolder::make(target);
        ASSERT_TRUE(staged);
        EXPECT_TRUE(wad::is_temporary_name(fs::path(staged->temporary()).filename().string()));
        fs::create_directories(staged->temporary() + "/sprites/inner");
        write_file(staged->temporary() + "/sprites/A.PCX", "a");
        write_file(staged->temporary() + "/sprites/inner/B", "b");
        write_file(staged->temporary() + "/MANIFEST.TXT", "m");
        EXPECT_FALSE(fs::exists(target));
    }  // dropped: removed with its folders and files
    EXPECT_EQ(entries_in(dir.path()), 0u);

    {
        auto staged = wad::StagedFolder::make(target);
        ASSERT_TRUE(staged);
        write_file(staged->temporary() + "/MANIFEST.TXT", "m");
        staged->put_in_place();
    }
    EXPECT_EQ(read_file(target + "/MANIFEST.TXT"), "m");
    EXPECT_EQ(entries_in(dir.path()), 1u);

    // Something made under the name meanwhile is never replaced, even an
    // empty folder; the staged one then goes.
    for (const bool empty : {false, true}) {
        fs::remove_all(target);
        auto staged = wad::StagedFolder::make(target);
        ASSERT_TRUE(staged);
        write_file(staged->temporary() + "/MANIFEST.TXT", "new");
        fs::create_directory(target);
        if (!empty) write_file(target + "/MINE", "mine");
        try {
            staged->put_in_place();
            ADD_FAILURE() << "moved over " << (empty ? "an empty folder" : "a folder");
        } catch (const wad::Failure& failure) {
            EXPECT_EQ(std::string(failure.what()), "Can't create directory " + target);
        }
        staged.reset();
        EXPECT_EQ(entries_in(dir.path()), 1u);
        EXPECT_EQ(entries_in(target), empty ? 0u : 1u);
    }
}

}  // namespace
