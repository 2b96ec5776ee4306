// The compact listing gives back every name and flag it was given, in byte
// order, across many chunks and blocks, and finds names as a sorted vector
// would.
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
    ASSERT_TRUE(listing.sort());
    std::sort(given.begin(), given.end());
    ASSERT_EQ(listing.size(), given.size());
    for (std::size_t i = 0; i < given.size(); ++i) {
        const auto entry = listing[i];
        ASSERT_EQ(entry.name, std::get<0>(given[i])) << i;
        EXPECT_EQ(entry.is_directory, std::get<1>(given[i])) << i;
        EXPECT_EQ(entry.may_be_link, std::get<2>(given[i])) << i;
    }
    EXPECT_TRUE(listing.any_may_be_link());
    // Read in no order, backwards, and in two interleaved runs (as the walk
    // and the look-ahead read), with lookups between: the same entries.
    for (std::size_t i = 0; i < given.size(); ++i) {
        const std::size_t scattered = (i * 7919) % given.size();
        ASSERT_EQ(listing[scattered].name, std::get<0>(given[scattered])) << scattered;
        const std::size_t backwards = given.size() - 1 - i;
        ASSERT_EQ(listing[backwards].name, std::get<0>(given[backwards])) << backwards;
        const std::size_t ahead = std::min(given.size() - 1, i + 40);
        ASSERT_EQ(listing[i].name, std::get<0>(given[i])) << i;
        ASSERT_EQ(listing[ahead].name, std::get<0>(given[ahead])) << ahead;
        if (i % 97 == 0) listing.lower_bound(std::get<0>(given[(i * 31) % given.size()]));
    }
    for (const std::string wanted : {"", "0", "0.", "1234.", "1234.x", "9", "99999", "\xFF"}) {
        const auto expected = std::lower_bound(given.begin(), given.end(), std::make_tuple(wanted, false, false));
        EXPECT_EQ(listing.lower_bound(wanted), static_cast<std::size_t>(expected - given.begin())) << wanted;
    }
}

TEST(DirectoryListing, RefusesANameLongerThanAFileNameCanBe) {
    DirectoryListing listing;
    EXPECT_TRUE(listing.add(std::string(255, 'a'), false, false));
    EXPECT_FALSE(listing.add(std::string(256, 'a'), false, false));
    EXPECT_FALSE(listing.add("", false, false));
    ASSERT_TRUE(listing.sort());
    EXPECT_EQ(listing.size(), 1u);
    EXPECT_FALSE(listing.any_may_be_link());
    EXPECT_EQ(listing.lower_bound("b"), 1u);
}

// Neighbours that share long prefixes (past the 62 bytes a length byte of
// the coding holds, up to a whole 255-byte name), names that are prefixes of
// others, and every name looked up, and the gaps between names.
TEST(DirectoryListing, LongSharedPrefixesAndEveryLookup) {
    std::vector<std::string> given;
    for (const std::size_t shared : {0u, 1u, 61u, 62u, 63u, 64u, 100u, 254u})
        for (int tail = 0; tail < 40; ++tail) {
            std::string name(shared, 'p');
            name += static_cast<char>('a' + tail % 26);
            if (tail >= 26) name += std::string(static_cast<std::size_t>(tail), 'z');
            name.resize(std::min<std::size_t>(name.size(), 255));
            given.push_back(name);
        }
    given.push_back(std::string(255, 'p'));
    given.push_back("p");
    std::sort(given.begin(), given.end());
    given.erase(std::unique(given.begin(), given.end()), given.end());
    DirectoryListing listing;
    // Added in reverse, and after filler names that put them in several chunks.
    std::vector<std::string> filler;
    for (int i = 0; i < 30000; ++i) filler.push_back(std::string(1, 'f').append(std::to_string(i * 31)));
    for (const auto& name : filler) ASSERT_TRUE(listing.add(name, false, false));
    for (auto it = given.rbegin(); it != given.rend(); ++it) ASSERT_TRUE(listing.add(*it, true, false));
    ASSERT_TRUE(listing.sort());
    std::vector<std::string> all = given;
    all.insert(all.end(), filler.begin(), filler.end());
    std::sort(all.begin(), all.end());
    ASSERT_EQ(listing.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        ASSERT_EQ(listing[i].name, all[i]) << i;
        EXPECT_EQ(listing[i].is_directory, std::binary_search(given.begin(), given.end(), all[i])) << i;
    }
    for (const std::string& name : all) {
        const std::string after = std::string(name).append(1, '\0');
        const std::string before(name, 0, name.size() - 1);
        for (const std::string* wanted : {&name, &after, &before}) {
            const auto expected = std::lower_bound(all.begin(), all.end(), *wanted);
            ASSERT_EQ(listing.lower_bound(*wanted), static_cast<std::size_t>(expected - all.begin())) << *wanted;
        }
    }
    EXPECT_FALSE(listing.any_may_be_link());
}

}  // namespace
