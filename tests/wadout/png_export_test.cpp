// Pictures and flats with -c -p: NAME.PNG in place of NAME.PCX, 8-bit
// indexed with the palette file's colours (247 cyan unless -t), index 247
// transparent, a picture's offsets in grAb and its header file as for PCX.
#include <gtest/gtest.h>

#include "common/png_format.h"
#include "tests/wadout/export_fixtures.h"
#include "tests/wadout/picture_test_fixtures.h"

using namespace wad;

namespace {

using namespace picture_fixtures;

// Callers pass the size of the file found on disk, so the reported count is checked against the
// real PNG and no compressed size is fixed here.
std::string wrote(std::size_t bytes, const std::string& file) {
    return "Wrote " + std::to_string(bytes) + " bytes to " + file + ".\n";
}

PngImage read_written(const WadoutRun& run, const std::string& file) {
    const std::string bytes = run.dir.read(file);
    return read_png(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), PngSizeLimit{320, 200});
}

// Converting to uint8_t wraps modulo 256, so a char holding \xF7 becomes 247 even where char is
// signed, and compares equal to a PNG index or colour byte.
std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// One alpha value for each of the 256 palette entries: 255 is opaque, and only index 247 is fully
// clear.
std::vector<std::uint8_t> alpha_247_clear() {
    std::vector<std::uint8_t> alpha(256, 255);
    alpha[247] = 0;
    return alpha;
}

// A 3 x 4 picture: column 0 empty, column 1 a post at row 1, column 2 at row 0.
const std::string kPicture =
    picture(3, 4, -5, 70, {column_data({}), column_data({{1, "\x05\xF7\xC8"}}), column_data({{0, "\x01"}})});

TEST(PngExport, APictureIsAnIndexedPngWithItsOffsetsAndHeaderFile) {
    // Both passes expect the same pixels, alpha and offsets; -t may change only the colours stored
    // in the palette.
    for (const bool keep_transparent : {false, true}) {
        SCOPED_TRACE(keep_transparent ? "-t" : "without -t");
        WadoutRun run(WadBuilder().add("S_START").add("TROOA1", kPicture).add("S_END"));
        run.dir.write("wadout.pal", test_palette());
        std::vector<std::string> args{"-c", "-p", "a.wad", "TROOA1"};
        // Goes in front so that the option still precedes the archive and entry names.
        if (keep_transparent) args.insert(args.begin(), "-t");
        const auto result = run.run(args);
        ASSERT_EQ(result.status, 0) << result.out;
        EXPECT_EQ(result.out, wrote(run.dir.read("TROOA1.PNG").size(), "TROOA1.PNG"));
        EXPECT_EQ(run.outputs({"wadout.pal"}), (Names{"TROOA1.PNG", "TROOA1.dgh"}));
        EXPECT_EQ(run.dir.read("TROOA1.dgh"), "3,4,-5,70\r\n");

        const PngImage image = read_written(run, "TROOA1.PNG");
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.height, 4);
        ASSERT_TRUE(image.indexed);
        // Rows from the top. Column 0 has no post, so it is 247 throughout; column 1 puts 5, 247,
        // 200 in rows 1 to 3, where the 247 is a real pixel of the post that ends up the same as
        // an uncovered one; column 2 covers row 0 only.
        EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{247, 247, 1,  //
                                                           247, 5, 247,  //
                                                           247, 247, 247,  //
                                                           247, 200, 247}));
        EXPECT_EQ(image.palette, bytes_of(shown_palette(test_palette(), keep_transparent)));
        EXPECT_EQ(image.palette_alpha, alpha_247_clear());
        EXPECT_EQ(image.offsets, (PngOffsets{-5, 70}));
    }
}

TEST(PngExport, AFlatIsA64By64PngWithoutOffsets) {
    std::string flat(4096, '\0');
    // 13 is odd, so every run of 256 bytes holds each value once. Index 247 is therefore among the
    // pixels, first at byte 19 (19 * 13 = 247).
    for (std::size_t i = 0; i < flat.size(); ++i) flat[i] = static_cast<char>(i * 13 % 256);
    WadoutRun run(WadBuilder().add("F_START").add("FLOOR0_1", flat).add("F_END"));
    run.dir.write("wadout.pal", test_palette());
    // The capital -P is deliberate: it must act as -p does in the other tests.
    const auto result = run.run({"-c", "-P", "a.wad", "FLOOR0_1"});
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.out, wrote(run.dir.read("FLOOR0_1.PNG").size(), "FLOOR0_1.PNG"));
    EXPECT_EQ(run.outputs({"wadout.pal"}), (Names{"FLOOR0_1.PNG"}));
    const PngImage image = read_written(run, "FLOOR0_1.PNG");
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 64);
    EXPECT_EQ(image.pixels, bytes_of(flat));
    // The clear index applies to flats too, although a flat has no uncovered pixels.
    EXPECT_EQ(image.palette_alpha, alpha_247_clear());
    EXPECT_FALSE(image.offsets);
}

// -p touches only images: other entries, and every entry without -c, are
// written as without -p; a missing palette leaves no file.
TEST(PngExport, OnlyPicturesAndFlatsChange) {
    WadoutRun run(WadBuilder().add("S_START").add("TROOA1", kPicture).add("S_END").add("D_RUNNIN", "MUS\x1a"));
    // Must run before wadout.pal is written below, since it needs the palette to be absent.
    const auto missing = run.run({"-c", "-p", "a.wad", "TROOA1"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "Where is WADOUT.PAL?\nUse wadout doom.wad playpal, then rename to wadout.pal\n");
    EXPECT_EQ(run.outputs(), Names{});

    run.dir.write("wadout.pal", test_palette());
    ASSERT_EQ(run.run({"-p", "a.wad", "TROOA1"}).status, 0);
    EXPECT_EQ(run.dir.read("TROOA1.DRI"), kPicture);
    ASSERT_EQ(run.run({"-c", "-p", "a.wad", "D_RUNNIN"}).status, 0);
    // The directory keeps the files of both successful runs, so this also shows that neither left
    // a PNG or a header file.
    EXPECT_EQ(run.outputs({"wadout.pal"}), (Names{"D_RUNNIN.MUS", "TROOA1.DRI"}));
}

}  // namespace
