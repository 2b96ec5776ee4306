// Case folding touches the letters a to z and A to Z, nothing else.
#include <gtest/gtest.h>

#include "common/ascii_case.h"

using namespace wad;

namespace {

TEST(AsciiCase, FoldsOnlyTheAsciiLetters) {
    EXPECT_EQ(ascii_uppercase("playpal:x@1_[]"), "PLAYPAL:X@1_[]");
    EXPECT_EQ(ascii_uppercase("\xE9t\xFF"), "\xE9T\xFF");
    EXPECT_EQ(ascii_lower('C'), 'c');
    EXPECT_EQ(ascii_lower('@'), '@');
    EXPECT_EQ(ascii_upper('`'), '`');
    EXPECT_EQ(ascii_upper('{'), '{');
    EXPECT_TRUE(equal_ignoring_ascii_case("pCx", "PCX"));
    EXPECT_FALSE(equal_ignoring_ascii_case("PCXX", "PCX"));
    EXPECT_FALSE(equal_ignoring_ascii_case("PC", "PCX"));
    EXPECT_FALSE(equal_ignoring_ascii_case("\xE9", "\xC9"));
}

}  // namespace
