// Colour mapping to the game's palette: cyan and low alpha become 247, held
// colours their lowest index (never 247), others the nearest colour, counted
// per pixel; the palette comparisons that decide whether indices are kept.
#include <gtest/gtest.h>

#include "common/colour_mapping.h"

using namespace wad;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Entry i is (i, 255 - i, 0), except: 10 and 20 both white, 247 a colour of
// its own (1, 2, 3) that no other entry holds.
Palette target_palette() {
    Palette palette{};
    for (int i = 0; i < 256; ++i) {
        palette[3 * i] = static_cast<std::uint8_t>(i);
        palette[3 * i + 1] = static_cast<std::uint8_t>(255 - i);
        palette[3 * i + 2] = 0;
    }
    for (int i : {10, 20}) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = 255;
    palette[3 * 247] = 1, palette[3 * 247 + 1] = 2, palette[3 * 247 + 2] = 3;
    return palette;
}

TEST(ColourMapping, TrueColourPixels) {
    const Palette target = target_palette();
    // cyan, entry 5, white (10 and 20), entry 247's own colour, near entry 8,
    // alpha 127, alpha 128 of entry 9.
    const Bytes rgba = {0, 255, 255, 255, 5, 250, 0, 255, 255, 255, 255, 255, 1, 2, 3, 255,
                        8, 247, 1, 255,  9, 246, 0, 127, 9, 246, 0, 128};
    const MappedPixels mapped = map_colours({rgba, 4}, target);
    EXPECT_EQ(mapped.indices, (Bytes{247, 5, 10, 127, 8, 247, 9}));
    // Entry 247's colour is held by no other entry: it takes the nearest, 127.
    EXPECT_EQ(mapped.nearest_pixels, 2u);

    const Bytes rgb = {5, 250, 0, 5, 250, 1, 5, 250, 1, 0, 255, 255};
    const MappedPixels three = map_colours({rgb, 3}, target);
    EXPECT_EQ(three.indices, (Bytes{5, 5, 5, 247}));
    EXPECT_EQ(three.nearest_pixels, 2u);  // each pixel counts, the colour is searched once
}

TEST(ColourMapping, IndexedPixelsThroughTheirOwnPalette) {
    const Palette target = target_palette();
    const Bytes own = {0, 255, 255, 3, 252, 0, 200, 0, 0, 30, 225, 0};  // cyan, entry 3, near 200, entry 30
    const Bytes alpha = {255, 255, 255, 0};                              // entry 3 of the image is clear
    const Bytes indices = {0, 1, 2, 2, 3, 9};                            // 9: past the palette's end, black
    const MappedPixels mapped = map_indexed({indices, own, alpha}, target);
    // (200, 0, 0): distance to entry i is (200-i)^2 + (255-i)^2, least at 227.
    // Black: nearest entry is 127 or 128 (distance equal), the lower wins.
    EXPECT_EQ(mapped.indices, (Bytes{247, 3, 227, 227, 247, 127}));
    EXPECT_EQ(mapped.nearest_pixels, 3u);
    // Without alpha every entry is opaque.
    EXPECT_EQ(map_indexed({Bytes{3}, own, {}}, target).indices, Bytes{30});
}

TEST(ColourMapping, WhenAnImageShowsThePaletteFile) {
    const Palette target = target_palette();
    Bytes own(target.begin(), target.end());
    EXPECT_TRUE(shows_palette(own, target));  // as written with -t
    own[3 * 247] = 0, own[3 * 247 + 1] = 255, own[3 * 247 + 2] = 255;
    EXPECT_TRUE(shows_palette(own, target));  // 247 shown as cyan
    own[3 * 246] ^= 1;
    EXPECT_FALSE(shows_palette(own, target));
    EXPECT_FALSE(shows_palette(Bytes(48, 0), target));
}

TEST(ColourMapping, CyanAtAnotherIndex) {
    Bytes own(768, 0);
    EXPECT_EQ(cyan_elsewhere(own), std::nullopt);
    own[3 * 103 + 1] = own[3 * 103 + 2] = 255;
    EXPECT_EQ(cyan_elsewhere(own), 103);
    own[3 * 247 + 1] = own[3 * 247 + 2] = 255;  // 247 is cyan as well: its transparency is kept
    EXPECT_EQ(cyan_elsewhere(own), std::nullopt);
    EXPECT_EQ(cyan_elsewhere(Bytes{0, 0, 0, 0, 255, 255}), 1);  // a short palette
}

TEST(ColourMapping, NearestColourNote) {
    EXPECT_EQ(nearest_colour_note(0), "");
    EXPECT_EQ(nearest_colour_note(1), "1 pixel took a nearest colour. ");
    EXPECT_EQ(nearest_colour_note(37), "37 pixels took a nearest colour. ");
}

}  // namespace
