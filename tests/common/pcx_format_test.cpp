// The PCX format on its own: the run-length coded rows, the header
// fields, the palette with entry 247 and the file's size; encoded images
// decode to the same pixels, and the decoder refuses what it must.
#include <gtest/gtest.h>

#include "common/pcx_format.h"
#include "tests/support/doom_picture.h"
#include "tests/wadout/picture_test_fixtures.h"

using namespace wad;

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace picture_fixtures;

// The parentheses pick the vector's count-and-value constructor; braces would make a list of two
// bytes, the count and the value.
Bytes repeated(std::uint8_t value, int count) { return Bytes(static_cast<std::size_t>(count), value); }

// The run-length coded row of an image one row high, as encode_pcx writes
// it between the header and the palette.
Bytes coded_row(const Bytes& pixels) {
    BandedImage image;
    image.set_up_picture(static_cast<int>(pixels.size()), 1);
    for (std::size_t x = 0; x < pixels.size(); ++x) image.put(static_cast<int>(x), 0, pixels[x]);
    Palette palette{};
    const Bytes file = encode_pcx(image, palette, true);
    return Bytes(file.begin() + kPcxHeaderSize, file.end() - 769);
}

TEST(PcxRow, RunLengthRows) {
    struct Case {
        const char* what;
        Bytes pixels;
        Bytes written;
    };
    const std::vector<Case> cases = {
        {"a single value below 192", {191}, {191}},
        {"a single 192", {192}, {193, 192}},
        {"a single 200", {200}, {193, 200}},
        {"a single 255", {255}, {193, 255}},
        {"two zeros", {0, 0}, {194, 0}},
        {"exactly 63", repeated(9, 63), {255, 9}},
        {"64 fives: a run of 63, then a single byte", repeated(5, 64), {255, 5, 5}},
        {"130 zeros", repeated(0, 130), {255, 0, 255, 0, 196, 0}},
        {"alternating values", {1, 2, 1, 2}, {1, 2, 1, 2}},
        {"a single pixel", {4}, {4}},
        {"odd width, mixed runs", {3, 3, 3, 200, 8}, {195, 3, 193, 200, 8}},
        {"run of 63 then a different value", [] { Bytes b = repeated(1, 63); b.push_back(2); return b; }(),
         {255, 1, 2}},
        {"transparent runs", {247, 247, 247}, {195, 247}},
        {"a run closing the row", {9, 7, 7}, {9, 194, 7}},
        {"a single value closing the row", {7, 7, 9}, {194, 7, 9}},
        {"single values of 192 and more", {200, 201, 4, 255}, {193, 200, 193, 201, 4, 193, 255}},
    };
    for (const auto& c : cases) EXPECT_EQ(coded_row(c.pixels), c.written) << c.what;
}

TEST(PcxHeader, FieldsForAnOddWidth) {
    const auto header = pcx_header(3, 201);
    // The whole header is compared, so the bytes not set below must be zero too: the left and top
    // edges, the high bytes of the sizes and the 48 colour bytes from 16 on.
    Bytes expected(128, 0);
    expected[0] = 10, expected[1] = 5, expected[2] = 1, expected[3] = 8;
    expected[8] = 2;                      // xmax
    expected[10] = 200;                   // ymax
    expected[12] = 3;                     // horizontal resolution: the width
    expected[14] = 201;                   // vertical resolution: the height
    expected[65] = 1;                     // one plane
    expected[66] = 3;                     // bytes per line stay odd
    expected[68] = 1;                     // palette type
    EXPECT_EQ(Bytes(header.begin(), header.end()), expected);
}

// Encodes an image through the real encoder.
std::string written_image(const BandedImage& image, const std::string& palette, bool keep, std::int32_t& count) {
    // The palette string must hold at least 768 bytes, since that many are copied whatever its
    // length. The size of the encoded file goes back through count.
    Palette colours{};
    std::copy(palette.begin(), palette.begin() + 768, colours.begin());
    const Bytes bytes = encode_pcx(image, colours, keep);
    count = static_cast<std::int32_t>(bytes.size());
    return std::string(bytes.begin(), bytes.end());
}

TEST(PcxWriter, PictureAcrossBandsRoundTripsWithCountEqualToFileSize) {
    // 5 wide (odd), 120 high: three bands, rows of mixed runs.
    BandedImage image;
    image.set_up_picture(5, 120);
    Pixels expected(5, 120);
    // Cells where x + y divides by 3 are never put, so they check that an untouched pixel decodes
    // to the value Pixels starts with. Values that are put reach at most 119 * 2 + 1 = 239, so
    // none of them is mistaken for the transparent 247.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 5; ++x)
            if ((x + y) % 3 != 0) {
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
    // The last 769 bytes are the marker and the palette, so adding 1 steps over the marker and 3 *
    // 247 reaches entry 247. With keep false it must be 0, 255, 255. The explicit length 3 is
    // needed because the expected string begins with a NUL.
    EXPECT_EQ(bytes.substr(bytes.size() - 769 + 1 + 3 * 247, 3), std::string("\x00\xFF\xFF", 3));
}

// The one pixel is never put, and the 247 in the file shows what an untouched pixel holds.
TEST(PcxWriter, KeepTransparentLeavesEntry247AsThePaletteHasIt) {
    BandedImage image;
    image.set_up_picture(1, 1);
    std::int32_t count = 0;
    const std::string bytes = written_image(image, test_palette(), true, count);
    // header, one row (a single 247: two bytes), marker, palette.
    ASSERT_EQ(bytes.size(), 128u + 2 + 1 + 768);
    // 128 + 2 + 1 + 768 = 899.
    EXPECT_EQ(count, 899);
    // 0xC1 is a run of one, 0xF7 is 247, which is too high to stand bare, and 0x0C marks the start
    // of the palette.
    EXPECT_EQ(bytes.substr(128, 3), std::string("\xC1\xF7\x0C", 3));
    EXPECT_EQ(bytes.substr(131), test_palette());
}

TEST(PcxWriter, FlatRowsComeFromItsSingleBand) {
    BandedImage image;
    image.set_up_flat();
    Pixels expected(64, 64);
    // Flats are filled through row() instead of put(). The values include 247 as an ordinary
    // pixel, for instance at x = 4, y = 47, where 12 + 235 = 247, and they wrap past 255 near the
    // far corner.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int value = (x * 3 + y * 5) & 0xFF;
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

// Encodes and decodes again through the format's own decoder.
void expect_round_trip(const BandedImage& image, PcxLayout layout, const char* what) {
    Palette colours{};
    const std::string palette = test_palette();
    std::copy(palette.begin(), palette.end(), colours.begin());
    const Bytes file = encode_pcx(image, colours, false);
    PcxImage back;
    std::string why;
    ASSERT_TRUE(decode_pcx(file, layout, back, why)) << what << ": " << why;
    // The sizes are settled before the rows are compared, because the row loop steps through the
    // decoded pixels by the decoded width.
    ASSERT_EQ(back.width, image.width()) << what;
    ASSERT_EQ(back.height, image.height()) << what;
    EXPECT_EQ(back.channels, 1) << what;
    EXPECT_EQ(back.bits_per_index, 8) << what;
    // The file was encoded with keep false, so the palette expected back is the one with entry 247
    // replaced, not the one passed in.
    const std::string shown = shown_palette(palette, false);
    EXPECT_EQ(back.palette, Bytes(shown.begin(), shown.end())) << what;
    for (int y = 0; y < image.height(); ++y) {
        // Decoded pixels are packed with no padding between rows, so row y starts at y times the
        // width. Comparing row by row lets a failure name its row.
        const auto at = back.pixels.begin() + y * back.width;
        EXPECT_EQ(Bytes(at, at + back.width), Bytes(image.row(y), image.row(y) + image.width())) << what << ", row " << y;
    }
}

TEST(PcxRoundTrip, EncodedImagesDecodeToTheirPixels) {
    struct Case {
        int width, height;
        const char* what;
    };
    for (const Case& c : {Case{1, 1, "one pixel"}, Case{3, 1, "odd width"}, Case{5, 120, "three bands"},
                          Case{320, 200, "the largest picture"}, Case{130, 7, "runs longer than 63"}}) {
        BandedImage image;
        image.set_up_picture(c.width, c.height);
        // In row 0 the value is 247 at column 0 and 0 at columns 1 to 4; in row 15 those four
        // columns hold 195, which cannot be written bare.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                // Long runs, values at and above 192, and 247 itself.
                image.put(x, y, static_cast<std::uint8_t>(((x / 70) * 61 + y * 13 + (x % 5 == 0 ? 247 : 0)) & 0xFF));
        expect_round_trip(image, PcxLayout::Picture, c.what);
    }
    BandedImage flat;
    flat.set_up_flat();
    // Nine columns at a time share a value, so row 0 is seven runs of nine and a lone 7 at the
    // end: 63 / 9 = 7.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) flat.row(y)[x] = static_cast<std::uint8_t>((x / 9 + y * 37) & 0xFF);
    expect_round_trip(flat, PcxLayout::Flat, "a flat");
}

// Detailed pictures: stretches of values each unlike the next, of every
// length, broken by short runs and by values of 192 and above that must be
// coded, at every place in rows of many widths.
TEST(PcxRoundTrip, DetailedRowsOfEveryWidthDecodeToTheirPixels) {
    // The fixed seed makes the pictures the same on each run, so a failure can be repeated. The
    // unsigned product wraps at 32 bits by design, and the upper half is returned because the low
    // bits of such a generator repeat after short cycles.
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    for (const int width : {1, 2, 7, 8, 9, 15, 16, 17, 31, 64, 100, 319, 320}) {
        BandedImage image;
        image.set_up_picture(width, 24);
        for (int y = 0; y < 24; ++y) {
            // Each row starts from 0, so a row whose first roll is 1 or 2 opens with a zero.
            std::uint8_t value = 0;
            for (int x = 0; x < width; ++x) {
                // One roll in 16 gives a value of 192 to 255. Rolls of 3 and up step by 1 to 100
                // modulo 192, which cannot land on the value before: 150 plus a step of 100 gives
                // 58.
                const std::uint32_t roll = next() % 16;
                if (roll == 0) value = static_cast<std::uint8_t>(192 + next() % 64);  // a coded value
                else if (roll > 2) value = static_cast<std::uint8_t>((value + 1 + next() % 100) % 192);
                image.put(x, y, value);  // rolls 1 and 2 repeat the value before
            }
        }
        const std::string what = "width " + std::to_string(width);
        expect_round_trip(image, PcxLayout::Picture, what.c_str());
    }
}

// A run of every length the format codes, starting at every place of the
// first eight, in rows a little wider and narrower than the run: the
// decoder stores runs a word at a time wherever the row has room.
TEST(PcxRoundTrip, RunsOfEveryLengthAtEveryPlace) {
    for (const int width : {9, 40, 64, 72}) {
        // Length 63 is the most one count byte holds. The narrower rows stop at their own width,
        // where the run fills the whole row.
        for (int length = 2; length <= 63 && length <= width; ++length) {
            BandedImage image;
            image.set_up_picture(width, 8);
            for (int y = 0; y < 8; ++y) {
                // The run moves one place right per row until it meets the right edge, then stays
                // there. With width 9 and length 5 the starts are 0, 1, 2, 3, 4, 4, 4, 4.
                const int start = std::min(y, width - length);
                // The filler stays below 150 and differs between neighbours, so it is written
                // bare, never joins the run of 200 and leaves that run at exactly the length under
                // test.
                for (int x = 0; x < width; ++x)
                    image.put(x, y, x >= start && x < start + length ? 200 : static_cast<std::uint8_t>((x * 7 + y) % 150));
            }
            const std::string what = "width " + std::to_string(width) + ", run of " + std::to_string(length);
            expect_round_trip(image, PcxLayout::Picture, what.c_str());
        }
    }
}

// A header as other programs write it.
Bytes header_of(int width, int height, int bits, int planes, int bytes_per_line, int encoding = 1) {
    Bytes header(128, 0);
    header[0] = 10, header[1] = 5, header[2] = static_cast<std::uint8_t>(encoding);
    header[3] = static_cast<std::uint8_t>(bits);
    header[8] = static_cast<std::uint8_t>(width - 1), header[9] = static_cast<std::uint8_t>((width - 1) >> 8);
    header[10] = static_cast<std::uint8_t>(height - 1);
    header[65] = static_cast<std::uint8_t>(planes);
    header[66] = static_cast<std::uint8_t>(bytes_per_line), header[67] = static_cast<std::uint8_t>(bytes_per_line >> 8);
    header[68] = 2;  // palette type: not consulted
    // The colour bytes rise from 100 to 147, so a decoded palette shows which header bytes it was
    // taken from.
    for (int i = 0; i < 48; ++i) header[16 + i] = static_cast<std::uint8_t>(100 + i);
    return header;
}

Bytes joined(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// EXPECT is used because ASSERT cannot return from a function that yields a value. After a failure
// the caller still gets the image, and its own checks run on whatever that holds.
PcxImage decoded(const Bytes& file, PcxLayout layout = PcxLayout::Picture) {
    PcxImage image;
    std::string why;
    EXPECT_TRUE(decode_pcx(file, layout, image, why)) << why;
    return image;
}

TEST(PcxDecoder, PaddedLinesKeepTheirFirstWidthPixels) {
    // 3 wide, bytes per line 4 (as PIL and GIMP write odd widths): the pad
    // byte of each line is dropped, the rows do not shift.
    const Bytes file = joined(header_of(3, 2, 8, 1, 4), {1, 2, 3, 0, 0xC4, 9});
    // 0xC4 is a run of four nines, which fills the second line including its pad byte; only three
    // of them are kept.
    const PcxImage image = decoded(file);
    EXPECT_EQ(image.pixels, (Bytes{1, 2, 3, 9, 9, 9}));
    EXPECT_TRUE(image.palette.empty());  // no palette after the rows
    // The same without run-length encoding; then a palette after the rows.
    Bytes palette(769, 7);
    // 12 is the marker that makes the 768 bytes after it a palette.
    palette[0] = 12;
    // With encoding 0 the bytes 200 to 203 are plain pixels; under run-length encoding they would
    // be count bytes.
    const PcxImage plain = decoded(joined(joined(header_of(3, 2, 8, 1, 4, 0), {1, 2, 3, 0, 200, 201, 202, 203}), palette));
    EXPECT_EQ(plain.pixels, (Bytes{1, 2, 3, 200, 201, 202}));
    EXPECT_EQ(plain.palette, Bytes(768, 7));
}

TEST(PcxDecoder, TrueColourPlanes) {
    // 2 wide, bytes per line 2: one line is red, green, blue (and alpha) planes.
    const PcxImage rgb = decoded(joined(header_of(2, 1, 8, 3, 2), {10, 11, 20, 21, 30, 31}));
    EXPECT_EQ(rgb.channels, 3);
    // The planes are interleaved into pixels: the first takes the first byte of each plane, 10,
    // 20, 30, and the second takes 11, 21, 31.
    EXPECT_EQ(rgb.pixels, (Bytes{10, 20, 30, 11, 21, 31}));
    const PcxImage rgba = decoded(joined(header_of(1, 2, 8, 4, 2), {10, 0, 20, 0, 30, 0, 40, 0, 1, 0, 2, 0, 3, 0, 4, 0}));
    EXPECT_EQ(rgba.channels, 4);
    // Each plane has its own pad byte, dropped here: a line is 4 planes of 2 bytes, and one byte
    // of each pair is a pixel's channel.
    EXPECT_EQ(rgba.pixels, (Bytes{10, 20, 30, 40, 1, 2, 3, 4}));
    EXPECT_TRUE(rgba.palette.empty());
}

TEST(PcxDecoder, SixteenColoursOrFewer) {
    struct Case {
        const char* what;
        int bits, planes, bytes_per_line;
        Bytes line;
        Bytes pixels;
    };
    // Nine pixels push the last one past the first byte, or the first few, of the line. The
    // leftmost pixel sits in the highest bits. Plane p adds its bits above those of the planes
    // before it: with 2 planes of 2 bits, pixel 0 has 3 in the first and 1 in the second, giving 3
    // + 1 * 4 = 7.
    const Case cases[] = {
        {"1 bit packed", 1, 1, 2, {0b10110000, 0b10000000}, {1, 0, 1, 1, 0, 0, 0, 0, 1}},
        {"2 bits packed", 2, 1, 4, {0b00011011, 0b11100100, 0b01000000, 0}, {0, 1, 2, 3, 3, 2, 1, 0, 1}},
        {"4 bits packed", 4, 1, 6, {0x01, 0x23, 0x45, 0x67, 0x8F, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"4 planes of 1 bit", 1, 4, 2,
         {0b10000000, 0b10000000, 0b01000000, 0, 0b00100000, 0, 0b11100000, 0b10000000},
         {1 | 8, 2 | 8, 4 | 8, 0, 0, 0, 0, 0, 1 | 8}},
        {"3 planes of 1 bit", 1, 3, 2, {0xFF, 0x80, 0, 0, 0xFF, 0x80}, {5, 5, 5, 5, 5, 5, 5, 5, 5}},
        {"2 planes of 2 bits", 2, 2, 3, {0b11000000, 0, 0, 0b01000000, 0, 0}, {3 | 4, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Uncompressed, so the line bytes stand as they are.
        const PcxImage image = decoded(joined(header_of(9, 1, c.bits, c.planes, c.bytes_per_line, 0), c.line));
        EXPECT_EQ(image.channels, 1) << c.what;
        EXPECT_EQ(image.bits_per_index, c.bits * c.planes) << c.what;
        EXPECT_EQ(image.pixels, c.pixels) << c.what;
        // The header's colours, as many as the image can index.
        Bytes colours;
        // 3 << n is three bytes for each of 2^n colours: 6 bytes for 1 bit, and 48, all the header
        // has, for 4 bits.
        for (int i = 0; i < 3 << (c.bits * c.planes); ++i) colours.push_back(static_cast<std::uint8_t>(100 + i));
        EXPECT_EQ(image.palette, colours) << c.what;
    }
    // A 256-colour palette after the rows takes the header's place.
    Bytes palette(769, 5);
    palette[0] = 12;
    const PcxImage image = decoded(joined(joined(header_of(2, 1, 1, 1, 2, 0), {0b01000000, 0}), palette));
    EXPECT_EQ(image.pixels, (Bytes{0, 1}));
    // Only the two colours a 1-bit image can index are kept from the 256, hence 6 bytes.
    EXPECT_EQ(image.palette, Bytes(6, 5));
}

// Versions 0 to 5 share the layout; 0 and 3 keep no colours in the header
// (the EGA ones stand for them), and a one-bit image whose two header colours
// are equal (as PIL writes it) is black and white.
TEST(PcxDecoder, OlderVersionsAndTheirHeaderColours) {
    struct Case {
        int version, bits;
        Bytes first_colours;  // the first two colours
    };
    const Case cases[] = {
        {0, 1, {0, 0, 0, 0, 0, 0xAA}}, {1, 1, {100, 101, 102, 103, 104, 105}}, {2, 4, {100, 101, 102, 103, 104, 105}},
        {3, 4, {0, 0, 0, 0, 0, 0xAA}}, {4, 1, {100, 101, 102, 103, 104, 105}}, {5, 2, {100, 101, 102, 103, 104, 105}},
    };
    for (const Case& c : cases) {
        Bytes file = joined(header_of(2, 1, c.bits, 1, 2, 0), {0xFF, 0xFF});
        file[1] = static_cast<std::uint8_t>(c.version);
        const PcxImage image = decoded(file);
        EXPECT_EQ(image.palette.size(), 3u << c.bits) << c.version;
        EXPECT_EQ(Bytes(image.palette.begin(), image.palette.begin() + 6), c.first_colours) << c.version;
    }
    Bytes pil = joined(header_of(2, 1, 1, 1, 2, 0), {0b01000000, 0});
    pil[1] = 2;
    for (int i = 0; i < 48; ++i) pil[16 + i] = i < 24 ? 0 : 0xFF;
    const PcxImage mono = decoded(pil);
    EXPECT_EQ(mono.pixels, (Bytes{0, 1}));
    EXPECT_EQ(mono.palette, (Bytes{0, 0, 0, 0xFF, 0xFF, 0xFF}));
}

TEST(PcxDecoder, RefusesWhatItMustAndSaysWhy) {
    BandedImage one;
    one.set_up_picture(2, 2);
    Palette colours{};
    const Bytes good = encode_pcx(one, colours, false);
    auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    auto with_edges = [&](int xmin, int ymin, int xmax, int ymax) {
        Bytes b = good;
        b[4] = static_cast<std::uint8_t>(xmin), b[5] = static_cast<std::uint8_t>(xmin >> 8);
        b[6] = static_cast<std::uint8_t>(ymin), b[7] = static_cast<std::uint8_t>(ymin >> 8);
        b[8] = static_cast<std::uint8_t>(xmax), b[9] = static_cast<std::uint8_t>(xmax >> 8);
        b[10] = static_cast<std::uint8_t>(ymax), b[11] = static_cast<std::uint8_t>(ymax >> 8);
        return b;
    };
    struct Case {
        Bytes file;
        PcxLayout layout;
        const char* why;
    };
    const Case cases[] = {
        {Bytes(good.begin(), good.begin() + 127), PcxLayout::Picture, "shorter than a PCX header"},
        {changed(0, 11), PcxLayout::Picture, "not a PCX image"},
        {changed(1, 6), PcxLayout::Picture, "version 6"},
        {changed(1, 255), PcxLayout::Picture, "version 255"},
        {changed(2, 2), PcxLayout::Picture, "encoding 2"},
        {changed(3, 3), PcxLayout::Picture, "1 colour plane of 3 bits"},
        {changed(65, 2), PcxLayout::Picture, "2 colour planes of 8 bits"},
        {joined(header_of(4, 1, 4, 3, 2), Bytes(6, 0)), PcxLayout::Picture, "3 colour planes of 4 bits"},
        {joined(header_of(4, 1, 1, 5, 1), Bytes(5, 0)), PcxLayout::Picture, "5 colour planes of 1 bit"},
        {with_edges(0, 0, 320, 1), PcxLayout::Picture, "321 pixels wide, more than 320"},
        {with_edges(0, 0, 1, 200), PcxLayout::Picture, "201 pixels high, more than 200"},
        {with_edges(5, 0, 3, 1), PcxLayout::Picture, "no pixels: -1 x 2"},
        {with_edges(0, 0, 1, -1), PcxLayout::Picture, "no pixels: 2 x 0"},
        {good, PcxLayout::Flat, "2 x 2 and no picture header file: a flat is 64 x 64"},
        {changed(66, 1), PcxLayout::Picture, "1 byte per line, fewer than 2 pixels need"},
        {joined(header_of(17, 1, 1, 1, 3), {0, 0}), PcxLayout::Picture, "the file ends inside the image"},
        {joined(header_of(17, 1, 1, 1, 2), {0, 0}), PcxLayout::Picture, "2 bytes per line, fewer than 17 pixels need"},
        {Bytes(good.begin(), good.begin() + 129), PcxLayout::Picture, "the file ends inside the image"},
        {[&] { Bytes b(good.begin(), good.begin() + 129); b.push_back(0xC1); return b; }(), PcxLayout::Picture,
         "the file ends inside the image"},
    };
    PcxImage image;
    std::string why;
    ASSERT_TRUE(decode_pcx(good, PcxLayout::Picture, image, why));
    for (const Case& c : cases) {
        why.clear();
        EXPECT_FALSE(decode_pcx(c.file, c.layout, image, why)) << c.why;
        EXPECT_EQ(why, c.why);
    }
}

}  // namespace
