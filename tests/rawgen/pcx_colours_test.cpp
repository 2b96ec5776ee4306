// PCX images with palettes of their own and in true colour: kept indices when
// the palette is the one wadout writes, else colours mapped to wadout.pal
// (cyan and low alpha transparent, nearest colours counted on the Converting
// line), and the refusals when wadout.pal is missing or short.
#include <gtest/gtest.h>

#include "tests/rawgen/rawgen_fixtures.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"

namespace {

using namespace rawgen_test;

// Entry i is (i, 0, 255 - i); entries 0 and 5 are both black.
std::string game_palette() {
    std::string palette;
    for (int i = 0; i < 256; ++i) palette += bytes({i, 0, 255 - i});
    palette.replace(0, 3, bytes({0, 0, 0}));
    palette.replace(15, 3, bytes({0, 0, 0}));
    return palette;
}

// An 8-bit image of the given indices whose palette after the rows is given.
std::string with_palette(int width, int height, const std::vector<std::uint8_t>& pixels, const std::string& palette) {
    std::string pcx = pcx_image(width, height, pixels);
    return pcx.replace(pcx.size() - 768, 768, palette);
}

std::string picture_of_row(const std::vector<int>& pixels) {
    // A picture 1 high: each column a post of one pixel, or 255 alone.
    std::string table, data;
    const auto width = static_cast<unsigned>(pixels.size());
    for (int p : pixels) {
        table += u32le(8 + 4 * width + data.size());
        data += p < 0 ? bytes({255}) : bytes({0, 1, p, p, p, 255});
    }
    std::string out = u16le(width) + u16le(1) + u16le(0) + u16le(0) + table + data;
    out.resize((out.size() + 3) / 4 * 4, '\0');
    return out;
}

TEST(PcxColours, OwnPaletteMappedByColour) {
    const std::string game = game_palette();
    // The program's own palette: entry i holds the game's entry 255 - i;
    // entry 103 is cyan, entry 7 a colour the game's palette lacks.
    std::string own;
    for (int i = 0; i < 256; ++i) own += game.substr(3 * (255 - i), 3);
    own.replace(3 * 103, 3, bytes({0, 255, 255}));
    own.replace(3 * 7, 3, bytes({40, 3, 212}));  // nearest: game entries 41 and 42, the lower wins
    own.replace(3 * 250, 3, bytes({0, 0, 0}));   // black: the game's lowest index of it, 0
    ScratchDir dir;
    dir.write("wadout.pal", game + "more bytes are ignored");
    dir.write("P.PCX", with_palette(5, 1, {1, 103, 7, 250, 7}, own));
    dir.write("P.DGH", "5,1,0,0\r\n");
    const RunResult result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kStart + "Converting P.PCX... 2 pixels took a nearest colour. Wrote 56 bytes.\n");
    EXPECT_EQ(dir.read("P.DRI"), picture_of_row({254, -1, 41, 0, 41}));
}

TEST(PcxColours, ThePaletteWadoutWritesKeepsTheIndices) {
    const std::string game = game_palette();
    std::string cyan = game;
    cyan.replace(3 * 247, 3, bytes({0, 255, 255}));
    // Equal colours (0 and 5) and the opaque 247 of a flat stay as they are,
    // with 247 shown as cyan or (as -t writes it) in its own colour.
    std::vector<std::uint8_t> pixels(4096, 5);
    pixels[0] = 0, pixels[1] = 247, pixels[2] = 200;
    for (const std::string& palette : {cyan, game}) {
        ScratchDir dir;
        dir.write("wadout.pal", game);
        dir.write("F.PCX", with_palette(64, 64, pixels, palette));
        const RunResult result = run_rawgen(dir.path());
        EXPECT_EQ(result.out, kStart + "Converting F.PCX... Wrote 4096 bytes.\n");
        EXPECT_EQ(dir.read("F.DRI"), std::string(pixels.begin(), pixels.end()));
    }
    // No palette after the rows: the indices as they stand.
    ScratchDir dir;
    dir.write("wadout.pal", game);
    std::string bare = pcx_image(64, 64, pixels);
    bare.resize(bare.size() - 769);
    dir.write("F.PCX", bare);
    EXPECT_EQ(run_rawgen(dir.path()).status, 0);
    EXPECT_EQ(dir.read("F.DRI"), std::string(pixels.begin(), pixels.end()));
}

TEST(PcxColours, TrueColourAndSixteenColours) {
    const std::string game = game_palette();
    // RGBA, 4 wide, bytes per line 4, one plane after the other: game entry
    // 9, cyan, entry 60 with alpha 127, and with alpha 128.
    std::string rgba = pcx_header({0, 0, 3, 0});
    rgba[2] = 0, rgba[65] = 4;  // uncompressed
    rgba += bytes({9, 0, 60, 60}) + bytes({0, 255, 0, 0}) + bytes({246, 255, 195, 195}) + bytes({255, 255, 127, 128});
    // 4 bits packed, 3 wide, 2 bytes per line, header colours 0 = entry 20,
    // 1 = entry 30, 2 = cyan; encoding 0.
    std::string packed = pcx_header({0, 0, 2, 0});
    packed[2] = 0, packed[3] = 4;
    packed.replace(66, 2, u16le(2));
    packed.replace(16, 9, bytes({20, 0, 235, 30, 0, 225, 0, 255, 255}));
    packed += bytes({0x10, 0x20});
    ScratchDir dir;
    dir.write("wadout.pal", game);
    dir.write("A.PCX", rgba);
    dir.write("A.DGH", "4,1,0,0\r\n");
    dir.write("B.PCX", packed);
    dir.write("B.DGH", "3,1,0,0\r\n");
    const RunResult result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kStart + "Converting A.PCX... Wrote 40 bytes.\nConverting B.PCX... Wrote 36 bytes.\n");
    EXPECT_EQ(dir.read("A.DRI"), picture_of_row({9, -1, -1, 60}));
    EXPECT_EQ(dir.read("B.DRI"), picture_of_row({30, 20, -1}));
}

TEST(PcxColours, RefusedWithoutAUsablePaletteFile) {
    std::string rgb = pcx_header({0, 0, 0, 0});
    rgb[65] = 3;
    rgb += bytes({1, 2, 3});
    std::string planar = pcx_header({0, 0, 0, 0});
    planar[3] = 1, planar[65] = 4;
    planar += bytes({0, 0, 0, 0});
    std::string mono = pcx_header({0, 0, 0, 0});
    mono[3] = 1;
    mono += bytes({0});
    struct Case {
        std::string pcx;
        std::string palette_file;  // none when empty
        std::string why;
    };
    const Case cases[] = {
        {rgb, "", "true colour without wadout.pal"},
        {planar, "", "16 colours without wadout.pal"},
        {mono, "", "2 colours without wadout.pal"},
        {rgb, std::string(767, '\x01'), "wadout.pal holds fewer than 768 bytes"},
        {pcx_image(1, 1, {3}), std::string(700, '\x01'), "wadout.pal holds fewer than 768 bytes"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        if (!c.palette_file.empty()) dir.write("wadout.pal", c.palette_file);
        dir.write("A.PCX", c.pcx);
        dir.write("A.DGH", "1,1,0,0\r\n");
        const RunResult result = run_rawgen(dir.path());
        EXPECT_EQ(result.status, 1) << c.why;
        EXPECT_EQ(result.out, kStart + "Converting A.PCX... Can't convert PCX file. (" + c.why + ")\n");
        EXPECT_FALSE(dir.exists("A.DRI")) << c.why;
    }
}

}  // namespace
