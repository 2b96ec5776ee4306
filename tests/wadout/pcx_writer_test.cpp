// The PCX writer on its own: the run writer, the row encoder, the header
// fields, the palette with entry 247, and the returned byte count.
#include <gtest/gtest.h>

#include "tests/support/doom_picture.h"
#include "tests/wadout/picture_test_fixtures.h"
#include "wadout/pcx_writer.h"

using namespace wad;
using namespace wad::wadout;

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace picture_fixtures;

Bytes repeated(std::uint8_t value, int count) { return Bytes(static_cast<std::size_t>(count), value); }

// A run is written as a count byte of 192 plus its length, then the value. A single value below
// 192 stands bare, but from 192 up it would read as a count byte, so 192 becomes 193, 192. A
// length of 0 writes nothing and returns 0.
TEST(PcxRun, LengthsAndValues) {
    struct Case {
        std::uint8_t value;
        int length;
        Bytes written;
    };
    const std::vector<Case> cases = {
        {5, 0, {}},          {5, 1, {5}},           {191, 1, {191}},       {192, 1, {193, 192}},
        {200, 1, {193, 200}}, {255, 1, {193, 255}}, {0, 2, {194, 0}},      {7, 63, {255, 7}},
    };
    for (const auto& c : cases) {
        Bytes out;
        EXPECT_EQ(append_pcx_run(c.value, c.length, out), static_cast<int>(c.written.size()));
        EXPECT_EQ(out, c.written) << int(c.value) << " x " << c.length;
    }
}

TEST(PcxRow, RunLengthRows) {
    struct Case {
        const char* what;
        Bytes pixels;
        Bytes written;
    };
    // One count byte holds at most 63, giving 255, so longer runs are split: 130 zeros become 63 +
    // 63 + 4, written as 255 0 255 0 196 0.
    const std::vector<Case> cases = {
        {"64 fives: a run of 63, then a single byte", repeated(5, 64), {255, 5, 5}},
        {"130 zeros", repeated(0, 130), {255, 0, 255, 0, 196, 0}},
        {"exactly 63", repeated(9, 63), {255, 9}},
        {"alternating values", {1, 2, 1, 2}, {1, 2, 1, 2}},
        {"a single 192", {192}, {193, 192}},
        {"a single pixel", {4}, {4}},
        {"odd width, mixed runs", {3, 3, 3, 200, 8}, {195, 3, 193, 200, 8}},
        {"run of 63 then a different value", [] { Bytes b = repeated(1, 63); b.push_back(2); return b; }(),
         {255, 1, 2}},
        {"transparent runs", {247, 247, 247}, {195, 247}},
    };
    for (const auto& c : cases) {
        Bytes out = {99};  // rows are appended to what is already there
        // The returned count covers only the bytes this call appended, so the 99 already in the
        // vector is not in it.
        EXPECT_EQ(append_pcx_row(c.pixels.data(), static_cast<int>(c.pixels.size()), out), c.written.size()) << c.what;
        EXPECT_EQ(Bytes(out.begin() + 1, out.end()), c.written) << c.what;
    }
}

TEST(PcxHeader, FieldsForAnOddWidth) {
    const auto header = pcx_header(3, 201);
    // Starting from all zeros also checks that every byte not set below is 0, among them the high
    // bytes of the 16-bit fields.
    Bytes expected(128, 0);
    expected[0] = 10, expected[1] = 5, expected[2] = 1, expected[3] = 8;
    // The maxima are inclusive coordinates: width 3 gives 2 and height 201 gives 200.
    expected[8] = 2;                      // xmax
    expected[10] = 200;                   // ymax
    expected[12] = 3;                     // horizontal resolution: the width
    expected[14] = 201;                   // vertical resolution: the height
    expected[65] = 1;                     // one plane
    expected[66] = 3;                     // bytes per line stay odd
    expected[68] = 1;                     // palette type
    EXPECT_EQ(Bytes(header.begin(), header.end()), expected);
}

// Writes an image through the real writer into a scratch file.
std::string written_image(const BandedImage& image, const std::string& palette, bool keep, std::int32_t& count) {
    ScratchDir dir;
    auto file = OutputFile::create(dir / "x.pcx");
    EXPECT_TRUE(file.has_value());
    Palette colours{};
    std::copy(palette.begin(), palette.begin() + 768, colours.begin());
    count = write_pcx(*file, image, colours, keep);
    // Closed before reading back, so that no bytes are still waiting in the file's buffer.
    file->close();
    return dir.read("x.pcx");
}

TEST(PcxWriter, PictureAcrossBandsRoundTripsWithCountEqualToFileSize) {
    // 5 wide (odd), 120 high: three bands, rows of mixed runs.
    BandedImage image;
    image.set_up_picture(5, 120);
    Pixels expected(5, 120);
    // Pixels with (x + y) % 3 == 0 are never put and must come out transparent. Row 0 is therefore
    // hole, 0, 0, hole, 1.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 5; ++x)
            if ((x + y) % 3 != 0) {
                // The largest value is 119 * 2 + 1 = 239, so no drawn pixel equals the transparent
                // index 247. From row 96 on the values reach 192 and need a count byte even when
                // single.
                const int value = (y * 2 + (x > 2 ? 1 : 0)) & 0xFF;
                image.put(x, y, static_cast<std::uint8_t>(value));
                expected.at(x, y) = value;
            }
    std::int32_t count = 0;
    const std::string bytes = written_image(image, test_palette(), false, count);
    EXPECT_EQ(static_cast<std::size_t>(count), bytes.size());
    const auto decoded = decode_pcx(bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, 5);
    EXPECT_EQ(decoded->height, 120);
    EXPECT_EQ(decoded->pixels, expected.values);
    EXPECT_EQ(decoded->palette, shown_palette(test_palette(), false));
    // The palette is the last 768 bytes, three per entry, so entry 247 starts 741 bytes into it.
    // The explicit length keeps the leading zero byte in the expected string.
    EXPECT_EQ(bytes.substr(bytes.size() - 769 + 1 + 3 * 247, 3), std::string("\x00\xFF\xFF", 3));
}

TEST(PcxWriter, KeepTransparentLeavesEntry247AsThePaletteHasIt) {
    BandedImage image;
    // No pixel is put, so the only one stays transparent.
    image.set_up_picture(1, 1);
    std::int32_t count = 0;
    const std::string bytes = written_image(image, test_palette(), true, count);
    // header, one row (a single 247: two bytes), marker, palette.
    ASSERT_EQ(bytes.size(), 128u + 2 + 1 + 768);
    EXPECT_EQ(count, 899);
    // 0xC1 is a run of one, 0xF7 is index 247, and 0x0C is the marker in front of the palette.
    EXPECT_EQ(bytes.substr(128, 3), std::string("\xC1\xF7\x0C", 3));
    EXPECT_EQ(bytes.substr(131), test_palette());
}

TEST(PcxWriter, FlatRowsComeFromItsSingleBand) {
    BandedImage image;
    image.set_up_flat();
    Pixels expected(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Neighbours in a row differ by 3, so no runs form, and the sum wraps past 255: x =
            // 63, y = 63 gives 504, stored as 248.
            const int value = (x * 3 + y * 5) & 0xFF;
            // Every pixel is assigned through the row pointer, so nothing depends on what the band
            // held before.
            image.row(y)[x] = static_cast<std::uint8_t>(value);
            expected.at(x, y) = value;
        }
    std::int32_t count = 0;
    const std::string bytes = written_image(image, test_palette(), false, count);
    EXPECT_EQ(static_cast<std::size_t>(count), bytes.size());
    const auto decoded = decode_pcx(bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, 64);
    EXPECT_EQ(decoded->height, 64);
    EXPECT_EQ(decoded->pixels, expected.values);
}

}  // namespace
