// The new WAD as a unit: removed again unless finished, and never given
// data that its signed 32-bit positions could not address.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "common/failure.h"
#include "tests/wadput/wadput_fixtures.h"
#include "wadput/new_wad.h"

using namespace wad;
using namespace wad::wadput;

namespace {

// Runs the body with the scratch directory as the current directory, where
// the work file is made.
template <typename Body>
void inside(const ScratchDir& dir, Body&& body) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    try {
        body();
    } catch (...) {
        std::filesystem::current_path(previous);
        throw;
    }
    std::filesystem::current_path(previous);
}

TEST(WadputNewWad, RemovedUnlessFinished) {
    ScratchDir dir;
    inside(dir, [&] {
        {
            NewWad wad("new.wad");
            // The new WAD has its name only once it is finished.
            EXPECT_FALSE(dir.exists("new.wad"));
            EXPECT_TRUE(dir.exists("xyz_123.456"));
            EXPECT_EQ(dir.names().size(), 2u);
        }
        EXPECT_TRUE(dir.names().empty());
        {
            NewWad wad("new.wad");
            wad.write_placeholder(WadHeader{{'I', 'W', 'A', 'D'}, 99, 99});
            wad.finish();
        }
    });
    EXPECT_EQ(dir.read("new.wad"), "IWAD" + u32le(0) + u32le(12));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"new.wad"});
}

TEST(WadputNewWad, DataPast2GigabytesIsRefused) {
    ScratchDir dir;
    dir.write("data.DRI", "abc");
    inside(dir, [&] {
        NewWad wad("new.wad");
        wad.write_placeholder(WadHeader{{'P', 'W', 'A', 'D'}, 0, 0});
        auto input = InputFile::open("data.DRI");
        const std::int64_t largest = std::numeric_limits<std::int32_t>::max();
        try {
            wad.append_data(*input, largest - 11);  // one byte more than the positions can reach
            ADD_FAILURE() << "no failure";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.message(), "New WAD file new.wad would be larger than 2 GB");
        }
        EXPECT_EQ(wad.append_data(*input, 3), 3);
        EXPECT_EQ(wad.data_end(), 15);
    });
    EXPECT_TRUE(dir.names() == std::vector<std::string>{"data.DRI"});
}

}  // namespace
