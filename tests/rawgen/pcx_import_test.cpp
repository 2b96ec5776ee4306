// PCX images back into pictures and flats: flat and picture mode by the
// picture header file, the size rules, runs that cross a row's end, and
// refused images that leave an existing raw entry file alone.
#include <gtest/gtest.h>

#include "tests/rawgen/rawgen_fixtures.h"
#include "tests/support/doom_picture.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"
#include "tests/support/tools.h"
#include "tests/support/wad_builder.h"


namespace {

using namespace rawgen_test;

// Works through the whole output format by hand. The 8-byte header is followed by three 4-byte
// column offsets, so column data starts at 20. An opaque pixel takes 6 bytes: top row, length, a
// pad repeating the first pixel, the pixel, a pad repeating the last, and 255. The transparent 247
// leaves just a 255, giving offsets 20, 26 and 27. The data ends at 33 and is zero-filled to 36.
// The left offset -5 is stored as 0xFFFB.
TEST(PcxImport, ThreeByOnePicture) {
    ScratchDir dir;
    dir.write("P.PCX", pcx_image(3, 1, {1, 247, 2}));
    dir.write("P.dgh", "3,1,-5,0\r\n");
    const RunResult result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kStart + "Converting P.PCX... Wrote 36 bytes.\n");
    EXPECT_EQ(dir.read("P.DRI"), u16le(3) + u16le(1) + u16le(0xFFFB) + u16le(0) + u32le(20) + u32le(26) + u32le(27) +
                                     bytes({0, 1, 1, 1, 1, 255, 255, 0, 1, 2, 2, 2, 255, 0, 0, 0}));
}

TEST(PcxImport, FlatWithoutHeaderFilePictureWithIt) {
    std::vector<std::uint8_t> pixels(4096);
    // 7 shares no factor with 256, so each run of 256 pixels holds every index once, 247 included.
    // Both modes therefore meet the index they treat differently.
    for (int i = 0; i < 4096; ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 % 256);
    const std::string flat(pixels.begin(), pixels.end());
    ScratchDir dir;
    dir.write("F.PCX", pcx_image(64, 64, pixels));
    dir.write("G.PCX", pcx_image(64, 64, pixels));
    dir.write("G.DGH", "64,64,32,-60\r\n");
    const RunResult result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 0);
    // G's size depends on how 247 splits its columns into posts, so the expected number is taken
    // from the written file; the message and the file have to agree.
    EXPECT_EQ(result.out, kStart + "Converting F.PCX... Wrote 4096 bytes.\n" +
                              "Converting G.PCX... Wrote " + std::to_string(dir.read("G.DRI").size()) + " bytes.\n");
    EXPECT_EQ(dir.read("F.DRI"), flat);  // 247 stays in a flat
    const std::string picture = dir.read("G.DRI");
    EXPECT_EQ(picture.substr(0, 8), u16le(64) + u16le(64) + u16le(32) + u16le(0xFFC4));
    // The first column begins right after the header and 64 offsets of 4 bytes each.
    EXPECT_EQ(picture.substr(8, 4), u32le(8 + 256));
    EXPECT_EQ(picture.size() % 4, 0u);
}

TEST(PcxImport, PictureHeaderFileInAnyCase) {
    for (const char* name : {"P.DGH", "P.dgh", "P.Dgh", "P.dGH"}) {
        ScratchDir dir;
        // One opaque pixel gives 8 + 4 + 6 = 18 bytes, padded to the 20 reported below.
        dir.write("P.pcx", pcx_image(1, 1, {5}));
        dir.write(name, "1,1,7,-3\r\n");
        const RunResult result = run_rawgen(dir.path());
        EXPECT_EQ(result.out, kStart + "Converting P.pcx... Wrote 20 bytes.\n") << name;
        EXPECT_EQ(dir.read("P.DRI").substr(4, 4), u16le(7) + u16le(0xFFFD)) << name;
    }
}

TEST(PcxImport, PictureHeaderLines) {
    struct Case {
        std::string line;
        std::string offsets;  // bytes 4 to 7 of the picture
    };
    // In the third line "1,1,2," is 6 characters and the spaces are 94, which makes the 9 the
    // 101st character. It lies past the limit, so the last field reads as blank and becomes 0
    // instead of 9.
    const Case cases[] = {
        {"32,16,15,-2\r\n", u16le(15) + u16le(0xFFFE)},
        {"1,1,3\r\n", u16le(3) + u16le(0)},                          // CR LF: the missing last field is 0
        {"1,1,2," + std::string(94, ' ') + "9\r\n", u16le(2) + u16le(0)},  // only 99 characters are read
        {"9,9,4,5\r\nignored\r\n", u16le(4) + u16le(5)},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        // 40 x 20 matches none of the sizes in the header lines, so the size check below can't
        // pass by taking the line's numbers.
        dir.write("P.PCX", pcx_image(40, 20, std::vector<std::uint8_t>(800, 1)));
        dir.write("P.dgh", c.line);
        const RunResult result = run_rawgen(dir.path());
        EXPECT_EQ(result.status, 0) << c.line;
        const std::string picture = dir.read("P.DRI");
        EXPECT_EQ(picture.substr(0, 4), u16le(40) + u16le(20)) << c.line;  // the size comes from the PCX
        EXPECT_EQ(picture.substr(4, 4), c.offsets) << c.line;
    }
}

// A picture header line with too few fields is the scanning error, naming
// the file and its line; nothing is written for that picture and the walk
// goes on.
TEST(PcxImport, UnscannableHeaderFileFailsThatPictureOnly) {
    // The last line differs from the accepted three-field line of the test above in its ending: a
    // bare LF fails where CR LF gives a last field of 0.
    for (const std::string& line : {std::string(), std::string("1,2\r\n"), std::string("1,2,3\n")}) {
        ScratchDir dir;
        dir.write("P.PCX", pcx_image(1, 1, {5}));
        dir.write("P.dgh", line);
        dir.write("P.DRI", "old");
        dir.write("Q.MUS", "q");
        const RunResult result = run_rawgen(dir.path());
        EXPECT_EQ(result.status, 1);
        // No "Converting P.PCX..." comes before the error, so the header file is scanned before
        // that message is printed. The offending line is echoed with its own line ending, then one
        // more newline.
        EXPECT_EQ(result.out, kStart + "Error in scanning data string in P.dgh, line 1\n" + line + "\n" +
                                  "Converting Q.MUS... Wrote 4 bytes.\n");
        EXPECT_EQ(dir.read("P.DRI"), "old");
        EXPECT_TRUE(dir.exists("Q.DRI"));
    }
}

TEST(PcxImport, RefusedImagesSayWhyLeaveTheOldFileAndTheWalkGoesOn) {
    const std::string rows64(64 * 64, '\x01');
    std::string bad_version = pcx_image(64, 64, std::vector<std::uint8_t>(4096, 1));
    // Byte 1 of a PCX header is the version; byte 65, changed below, is the number of colour
    // planes.
    bad_version[1] = 6;
    std::string bad_planes = pcx_image(2, 2, {1, 1, 1, 1});
    bad_planes[65] = 2;
    std::string true_colour = pcx_header({0, 0, 1, 0}) + "\x01\x02\x03\x04\x05\x06";
    true_colour[65] = 3;
    std::string cyan_elsewhere = pcx_image(1, 1, {5});
    // The palette is the last 768 bytes, three per entry, so entry 103 starts 309 bytes into it.
    // The explicit length 3 is needed because the literal begins with a NUL, which would otherwise
    // end it at once.
    cyan_elsewhere.replace(cyan_elsewhere.size() - 768 + 3 * 103, 3, "\x00\xFF\xFF", 3);
    struct Case {
        const char* what;
        std::string pcx;
        bool with_header_file;
        const char* why;
    };
    // Edges are inclusive, so width is right - left + 1: edges 5 and 3 give -1, and 10 and 9 give
    // 0. In the run byte case, 0x01 is a plain pixel and 0xC1 announces a run of one whose value
    // byte is absent.
    const Case cases[] = {
        {"not 64 x 64 without a header file", pcx_image(64, 63, std::vector<std::uint8_t>(64 * 63, 1)), false,
         "64 x 63 and no picture header file: a flat is 64 x 64"},
        {"321 wide", pcx_header({0, 0, 320, 0}) + std::string(321, '\x01'), true, "321 pixels wide, more than 320"},
        {"201 high", pcx_header({0, 0, 0, 200}) + std::string(201, '\x01'), true, "201 pixels high, more than 200"},
        {"right edge left of the left edge", pcx_header({5, 0, 3, 0}) + "\x01\x01", true, "no pixels: -1 x 1"},
        {"bottom edge above the top edge", pcx_header({0, 0, 0, -1}), true, "no pixels: 1 x 0"},
        {"edges giving a width of 0", pcx_header({10, 0, 9, 0}), true, "no pixels: 0 x 1"},
        {"wrong version", bad_version, false, "version 6"},
        {"two planes", bad_planes, true, "2 colour planes of 8 bits"},
        {"true colour without the palette file", true_colour, true, "true colour without wadout.pal"},
        {"cyan at another index without the palette file", cyan_elsewhere, true,
         "cyan at index 103, not 247, without wadout.pal"},
        {"ends inside the rows", pcx_header({0, 0, 63, 63}) + rows64.substr(0, 4000), false,
         "the file ends inside the image"},
        {"ends after a run byte", pcx_header({0, 0, 1, 0}) + "\x01\xC1", true, "the file ends inside the image"},
        {"shorter than its header", std::string(100, '\x0A'), false, "shorter than a PCX header"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("A.PCX", c.pcx);
        // The presence of this file selects picture mode; its 1,1 doesn't have to match the image,
        // since the size comes from the PCX.
        if (c.with_header_file) dir.write("A.DGH", "1,1,0,0\r\n");
        dir.write("A.DRI", "old");
        dir.write("B.MUS", "b");
        const RunResult result = run_rawgen(dir.path());
        EXPECT_EQ(result.status, 1) << c.what;
        EXPECT_EQ(result.out, kStart + "Converting A.PCX... Can't convert PCX file. (" + c.why +
                                  ")\nConverting B.MUS... Wrote 4 bytes.\n")
            << c.what;
        EXPECT_EQ(dir.read("A.DRI"), "old") << c.what;
        // The four names are A.PCX, A.DRI, B.MUS and B.DRI, with A.DGH as the fifth when it was
        // written.
        EXPECT_EQ(dir.names().size(), c.with_header_file ? 5u : 4u) << c.what;  // no temporary file left
    }
}

TEST(PcxImport, LargestPictureAndOffsetEdges) {
    ScratchDir dir;
    // Edges from 100 to 419 and -50 to 149: 320 x 200 is accepted.
    std::string pcx = pcx_header({100, -50, 419, 149});
    for (int row = 0; row < 200; ++row) pcx += pcx_row(std::vector<std::uint8_t>(320, static_cast<std::uint8_t>(row)));
    dir.write("BIG.PCX", pcx);
    dir.write("BIG.DGH", "320,200,0,0\r\n");
    const RunResult result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 0);
    const std::string picture = dir.read("BIG.DRI");
    // Stops the test before the indexing below could run past the end of a short result.
    ASSERT_GE(picture.size(), 8u + 1280u);
    EXPECT_EQ(picture.substr(0, 4), u16le(320) + u16le(200));
    // No pixel is 247 (row values 0 to 199): every column is one post of 200.
    const std::size_t column = 8 + 1280;
    EXPECT_EQ(static_cast<unsigned char>(picture[column]), 0);
    // The cast matters where char is signed: the length 200 would otherwise compare as -56.
    EXPECT_EQ(static_cast<unsigned char>(picture[column + 1]), 200);
    // Each column takes 205 bytes: top, length, two pads, 200 pixels and the closing 255. The
    // total, 66888, is already a multiple of 4, so no padding is added.
    EXPECT_EQ(picture.size(), 8u + 1280u + 320u * 205u);
}

TEST(PcxImport, RunsCrossingARowEnd) {
    // Picture mode: the surplus of a run past the row's end is lost.
    {
        ScratchDir dir;
        // 0xC5 is a run of five 9s in a row of three. Two are dropped, and the second row starts
        // cleanly with 1, 2, 3.
        dir.write("P.PCX", pcx_header({0, 0, 2, 1}) + bytes({0xC5, 9, 1, 2, 3}));
        dir.write("P.DGH", "3,2,0,0\r\n");
        const RunResult result = run_rawgen(dir.path());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(dir.read("P.DRI"), u16le(3) + u16le(2) + u16le(0) + u16le(0) + u32le(20) + u32le(27) + u32le(34) +
                                         bytes({0, 2, 9, 9, 1, 1, 255, 0, 2, 9, 9, 2, 2, 255, 0, 2, 9, 9, 3, 3, 255,
                                                0, 0, 0}));
    }
    // Flat mode: the block fills in one running sequence; the rows shift and
    // nothing lands past its 4096 bytes. A run of length 0 stores nothing.
    {
        // 0xFF and 0xC3 are runs of 63 and 3. The pair 0xC0, 99 must still consume its value byte,
        // or 99 would turn up as a pixel.
        std::string rows = bytes({0xFF, 7, 0xC3, 7, 0xC0, 99});  // 66 pixels of 7 for row 0
        for (int row = 1; row < 64; ++row) rows += bytes({0xFF, row, 0xC1, row});
        ScratchDir dir;
        dir.write("F.PCX", pcx_header({0, 0, 63, 63}) + rows);
        const RunResult result = run_rawgen(dir.path());
        EXPECT_EQ(result.status, 0);
        std::string expected(66, '\x07');
        for (int row = 1; row < 64; ++row) expected += std::string(64, static_cast<char>(row));
        // 66 + 63 * 64 is 4098, so the cut removes the last two pixels of row 63, which the shift
        // pushed out of the block.
        expected.resize(4096);
        EXPECT_EQ(dir.read("F.DRI"), expected);
    }
}

// The format's known loss: an opaque pixel of index 247 exported by wadout
// comes back transparent, the other pixels as they were.
TEST(PcxImport, OpaqueTransparentIndexIsLostOnTheWayBack) {
    const std::string picture = u16le(1) + u16le(2) + u16le(0) + u16le(0) + u32le(12) + bytes({0, 2, 247, 247, 5, 5, 255});
    ScratchDir dir;
    dir.write("doom.wad", WadBuilder().add("S_START").add("TROOA1", picture).add("S_END").build());
    // All 256 entries share one colour, so matching by colour could not single out index 5.
    // Getting 5 back shows that the indices were kept.
    dir.write("wadout.pal", std::string(768, '\x10'));
    ASSERT_EQ(run_wadout(dir.path(), {"-c", "doom.wad", "TROOA1"}).status, 0);
    ASSERT_EQ(run_rawgen(dir.path()).status, 0);
    const auto back = decode_doom_picture(dir.read("TROOA1.DRI"));
    ASSERT_TRUE(back);
    // -1 marks a transparent pixel, which is why the pixels are int: each byte value is a possible
    // index.
    EXPECT_EQ(back->pixels, (std::vector<int>{-1, 5}));
}

// PIL saves a one-bit image as PCX version 2, with a header palette that
// does not tell its two colours apart: it comes back black and white.
TEST(PcxImport, OneBitImageFromPil) {
    REQUIRE_PIL();
    ScratchDir dir;
    std::string grey;
    // Entry i is grey level i, so black maps to exactly 0 and white to exactly 255, and the
    // decoded indices can be read as brightness.
    for (int i = 0; i < 256; ++i) grey += std::string(3, static_cast<char>(i));
    dir.write("wadout.pal", grey);
    dir.write("M.dgh", "5,2,1,2\r\n");
    const RunResult made = run_in(dir.path(), "/usr/bin/python3",
                                  {"-c",
                                   "from PIL import Image\n"
                                   "im = Image.new('1', (5, 2))\n"
                                   "for x, y in ((0, 0), (2, 0), (4, 1)): im.putpixel((x, y), 1)\n"
                                   "im.save('M.PCX')\n"});
    ASSERT_EQ(made.status, 0) << made.err;
    // Makes sure PIL really wrote version 2; otherwise the import below would be testing a
    // different kind of file.
    ASSERT_EQ(dir.read("M.PCX")[1], '\x02');
    const RunResult result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 0) << result.out;
    const auto back = decode_doom_picture(dir.read("M.DRI"));
    ASSERT_TRUE(back);
    EXPECT_EQ(std::make_tuple(back->width, back->height, back->left, back->top), std::make_tuple(5, 2, 1, 2));
    // Pixels are listed row by row: 255 at 0 and 2 in the first five, and at the last place for
    // (4, 1). Black is an opaque 0, not a transparent pixel.
    EXPECT_EQ(back->pixels, (std::vector<int>{255, 0, 255, 0, 0, 0, 0, 0, 0, 255}));
}

}  // namespace
