// The compact listing gives back every name and flag it was given, in byte
// order, across many blocks, and finds names as a sorted vector would.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "common/directory_listing.h"

using namespace wad;

namespace {

TEST(DirectoryListing, ManyNamesComeBackSortedWithTheirFlags) {
    std::vector<std::tuple<std::string, bool, bool>> given;
    DirectoryListing listing;
    // 20,000 names of 1 to 255 bytes (bytes above 127 included), several
    // megabytes in all, added in no order.
    for (int i = 0; i < 20000; ++i) {
        const int number = (i * 7919) % 20000;
        std::string name = std::to_string(number) + ".";
        name.resize(1 + (number * 37) % 255, static_cast<char>(number % 2 ? 'x' : '\xE9'));
        const bool directory = number % 3 == 0;
        const bool link = number % 5 == 0;
        given.emplace_back(name, directory, link);
        ASSERT_TRUE(listing.add(name, directory, link));
    }
    listing.sort();
    std::sort(given.begin(), given.end());
    ASSERT_EQ(listing.size(), given.size());
    for (std::size_t i = 0; i < given.size(); ++i) {
        const auto entry = listing[i];
        ASSERT_EQ(entry.name, std::get<0>(given[i])) << i;
        EXPECT_EQ(entry.is_directory, std::get<1>(given[i])) << i;
        EXPECT_EQ(entry.may_be_link, std::get<2>(given[i])) << i;
    }
    EXPECT_TRUE(listing.any_may_be_link());
    for (const std::string wanted : {"", "0", "0.", "1234.", "1234.x", "9", "99999", "\xFF"}) {
        const auto expected = std::lower_bound(given.begin(), given.end(), std::make_tuple(wanted, false, false));
        EXPECT_EQ(listing.lower_bound(wanted), static_cast<std::size_t>(expected - given.begin())) << wanted;
    }
}

TEST(DirectoryListing, RefusesANameLongerThanAFileNameCanBe) {
    DirectoryListing listing;
    EXPECT_TRUE(listing.add(std::string(255, 'a'), false, false));
    EXPECT_FALSE(listing.add(std::string(256, 'a'), false, false));
    EXPECT_EQ(listing.size(), 1u);
    EXPECT_FALSE(listing.any_may_be_link());
    EXPECT_EQ(listing.lower_bound("b"), 1u);
}

}  // namespace
