// The PNG reader and writer: written images read back whole, the chunks in
// order, every colour type and depth of the tests' own encoder, the grAb
// chunk anywhere, and damaged files refused with the reason.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/png_format.h"
#include "tests/support/png_builder.h"

using namespace wad;

namespace {

// Each test makes a PNG file in memory, gives it to read_png and compares the image, or the
// message of the Failure thrown, with values worked out here. The files come from two makers:
// write_png, which is itself under test, and build_png, which encodes a PngSpec and so can also
// make kinds and chunk orders to order. Chunks in a spec's before_image and after_image go in
// front of or behind the image data. Damaged files start as good ones, with single bytes flipped,
// the end cut off or the header chunk replaced.
constexpr PngSizeLimit kLimit{320, 200};

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

PngImage read(const std::string& file, PngSizeLimit limit = kLimit) { return read_png(bytes_of(file), limit); }

// Gives the message of the Failure, or "(accepted)" when the file was read. Tests that only
// require a refusal compare against that marker and leave the wording open. Another kind of
// exception is not caught here and fails the test.
std::string failure_of(const std::string& file, PngSizeLimit limit = kLimit) {
    try {
        read(file, limit);
    } catch (const Failure& failure) {
        return failure.message();
    }
    return "(accepted)";
}

// 256 colours of three bytes, 768 in all. The three bytes of a colour always differ from each
// other (colour 1 is 1, 254, 84), so channels read in the wrong order would show.
std::vector<std::uint8_t> test_palette() {
    std::vector<std::uint8_t> palette;
    for (int i = 0; i < 256; ++i) {
        palette.push_back(static_cast<std::uint8_t>(i));
        palette.push_back(static_cast<std::uint8_t>(255 - i));
        palette.push_back(static_cast<std::uint8_t>(i ^ 0x55));
    }
    return palette;
}

TEST(PngFormat, WrittenImagesReadBackWithPaletteTransparencyAndOffsets) {
    const std::vector<std::uint8_t> indices{0, 247, 255, 12, 247, 1};
    const std::vector<std::uint8_t> palette = test_palette();
    // 70000 does not fit in 16 bits and INT32_MIN is the lowest 32-bit value, so the offsets must
    // pass through as full signed 32-bit numbers. With no offsets given, the image read back must
    // have none.
    for (const std::optional<PngOffsets> offsets :
         {std::optional<PngOffsets>(PngOffsets{-5, 70000}), std::optional<PngOffsets>(PngOffsets{INT32_MIN, -1}),
          std::optional<PngOffsets>()}) {
        const std::vector<std::uint8_t> file = write_png(3, 2, indices, palette, offsets);
        const PngImage image = read_png(file, kLimit);
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.height, 2);
        ASSERT_TRUE(image.indexed);
        EXPECT_EQ(image.pixels, indices);
        EXPECT_EQ(image.palette, palette);
        // write_png is given no alpha: index 247 alone must come back transparent, the other 255
        // opaque.
        std::vector<std::uint8_t> alpha(256, 255);
        alpha[247] = 0;
        EXPECT_EQ(image.palette_alpha, alpha);
        EXPECT_EQ(image.offsets, offsets);
    }
}

TEST(PngFormat, WritesTheChunksInOrder) {
    const std::vector<std::uint8_t> file = write_png(1, 1, std::vector<std::uint8_t>{247}, test_palette(), PngOffsets{1, 2});
    const std::string text(file.begin(), file.end());
    const std::size_t ihdr = text.find("IHDR"), grab = text.find("grAb"), plte = text.find("PLTE"),
                      trns = text.find("tRNS"), idat = text.find("IDAT");
    // find() gives npos, the largest value, for a missing name. Once tRNS is known to be there,
    // the comparisons up to it also prove that the three chunks before it were found.
    ASSERT_NE(trns, std::string::npos);
    EXPECT_LT(ihdr, grab);
    EXPECT_LT(grab, plte);
    EXPECT_LT(plte, trns);
    EXPECT_LT(trns, idat);
    // A chunk's length stands in the four bytes before its name, so the 16 bytes are length, name
    // and the two offsets.
    EXPECT_EQ(text.substr(grab - 4, 16), u32be(8) + "grAb" + u32be(1) + u32be(2));
    // 248 alpha bytes cover indexes 0 to 247; colours past the end of tRNS are opaque by the PNG
    // standard.
    EXPECT_EQ(text.substr(trns - 4, 4), u32be(248));
}

// Channel c of pixel (x, y) as an 8-bit value, and as a sample of the depth.
unsigned value8(int x, int y, int c) { return static_cast<unsigned>(x * 50 + y * 90 + 7 + c * 61) % 256; }
// At 16 bits the byte is repeated, so 7 becomes 7 * 257 = 0x0707; at lower depths only the top
// bits are kept, so 107 at 4 bits becomes 6.
unsigned sample(int x, int y, int c, int depth) {
    const unsigned v = value8(x, y, c);
    return depth == 16 ? v * 257 : v >> (8 - depth);
}
// The 8-bit value the reader should give for a sample. The division leaves no remainder, as 255 is
// a multiple of 1, 3, 15 and 255: a 4-bit 6 becomes 6 * 255 / 15 = 102.
unsigned expanded(unsigned s, int depth) { return depth == 16 ? s / 257 : s * 255 / ((1u << depth) - 1); }

// tRNS stores a sample in two bytes, high byte first, at every depth: an 8-bit 7 is 0, 7.
std::string sample_bytes(unsigned s, int depth) {
    return depth == 16 ? std::string{static_cast<char>(s >> 8), static_cast<char>(s & 0xFF)}
                       : std::string{'\0', static_cast<char>(s)};
}

struct TrueColourCase {
    int colour_type;
    int bit_depth;
    bool interlaced;
    bool transparent_colour;  // a tRNS chunk naming the colour of pixel (0, 0)
};

TEST(PngFormat, ReadsEveryGreyAndTrueColourKindAsRgba) {
    // Depths below 8 occur only with plain grey, and tRNS only with types 0 and 2, since types 4
    // and 6 carry their own alpha.
    const TrueColourCase cases[] = {
        {0, 1, false, false}, {0, 2, true, false}, {0, 4, false, true},  {0, 8, true, false},
        {0, 16, false, true}, {4, 8, false, false}, {4, 16, true, false}, {2, 8, false, false},
        {2, 16, true, false}, {2, 8, true, true},   {6, 8, false, false}, {6, 16, true, false},
    };
    for (const TrueColourCase& test : cases) {
        SCOPED_TRACE(testing::Message() << "colour type " << test.colour_type << ", " << test.bit_depth << " bits"
                                        << (test.interlaced ? ", interlaced" : "") << (test.transparent_colour ? ", tRNS" : ""));
        PngSpec spec;
        spec.width = 5;
        spec.height = 3;
        spec.colour_type = test.colour_type;
        spec.bit_depth = test.bit_depth;
        spec.interlaced = test.interlaced;
        const int channels = png_channels(test.colour_type);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                for (int c = 0; c < channels; ++c) spec.samples.push_back(sample(x, y, c, test.bit_depth));
        const bool colour = test.colour_type & 2;
        if (test.transparent_colour) {
            std::string key;
            // Grey names its transparent colour with one sample, true colour with three.
            for (int c = 0; c < (colour ? 3 : 1); ++c) key += sample_bytes(sample(0, 0, c, test.bit_depth), test.bit_depth);
            spec.before_image.push_back({"tRNS", key});
        }
        const PngImage image = read(build_png(spec));
        ASSERT_FALSE(image.indexed);
        ASSERT_EQ(image.pixels.size(), 5u * 3 * 4);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                auto channel = [&](int c) { return expanded(sample(x, y, c, test.bit_depth), test.bit_depth); };
                std::array<unsigned, 4> want{};
                for (int c = 0; c < 3; ++c) want[c] = channel(colour ? c : 0);
                // Alpha is the last channel: number 1 for grey with alpha, number 3 for RGBA.
                want[3] = test.colour_type & 4 ? channel(channels - 1) : 255;
                // No other pixel may share the colour of (0, 0), or it would turn transparent too.
                // The values keep to this even at 4 bits: (0, 0) is 7 >> 4 = 0, and the next
                // lowest, (2, 2), is 31 >> 4 = 1.
                if (test.transparent_colour && x == 0 && y == 0) want[3] = 0;
                const std::size_t at = (static_cast<std::size_t>(y) * 5 + x) * 4;
                const std::array<unsigned, 4> got{image.pixels[at], image.pixels[at + 1], image.pixels[at + 2],
                                                  image.pixels[at + 3]};
                EXPECT_EQ(got, want) << "pixel " << x << "," << y;
            }
    }
}

// A 5 x 3 image whose indexes stay below the given number of colours. The colour type is left at
// PngSpec's default, which the tests need to be the indexed one.
PngSpec indexed_spec(int bit_depth, bool interlaced, int colours) {
    PngSpec spec;
    spec.width = 5;
    spec.height = 3;
    spec.bit_depth = bit_depth;
    spec.interlaced = interlaced;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) spec.samples.push_back(static_cast<unsigned>(x * 3 + y * 7) % colours);
    std::string palette;
    for (int i = 0; i < colours; ++i) palette += {static_cast<char>(i * 5), static_cast<char>(255 - i), static_cast<char>(i * 3)};
    // The palette must stay the first chunk here, as tests reach it as before_image[0].
    spec.before_image.push_back({"PLTE", palette});
    return spec;
}

TEST(PngFormat, ReadsIndexedImagesOfEveryDepthWithTheirPaletteAndAlpha) {
    for (const auto& [bit_depth, interlaced] : {std::pair{1, false}, {2, true}, {4, false}, {4, true}, {8, false}, {8, true}}) {
        SCOPED_TRACE(testing::Message() << bit_depth << " bits" << (interlaced ? ", interlaced" : ""));
        const int colours = 1 << bit_depth;
        PngSpec spec = indexed_spec(bit_depth, interlaced, colours);
        // The length is given because the text starts with a NUL. Two alpha bytes are all the
        // colours of a 1-bit image; at greater depths the remaining colours must come back as 255.
        spec.before_image.push_back({"tRNS", std::string("\x00\x80", 2)});
        const PngImage image = read(build_png(spec));
        ASSERT_TRUE(image.indexed);
        std::vector<std::uint8_t> want_pixels(spec.samples.begin(), spec.samples.end());
        EXPECT_EQ(image.pixels, want_pixels);
        const std::string& palette = spec.before_image[0].data;
        EXPECT_EQ(image.palette, std::vector<std::uint8_t>(palette.begin(), palette.end()));
        std::vector<std::uint8_t> alpha(static_cast<std::size_t>(colours), 255);
        alpha[0] = 0;
        alpha[1] = 128;
        EXPECT_EQ(image.palette_alpha, alpha);
        EXPECT_FALSE(image.offsets);
    }
}

TEST(PngFormat, ReadsTheGrabChunkBeforeOrAfterTheImage) {
    const std::string grab = u32be(static_cast<unsigned long>(-12) & 0xFFFFFFFF) + u32be(34);
    PngSpec before = indexed_spec(8, false, 256);
    before.before_image.insert(before.before_image.begin(), {"grAb", grab});
    EXPECT_EQ(read(build_png(before)).offsets, (PngOffsets{-12, 34}));
    PngSpec after = indexed_spec(8, false, 256);
    after.after_image.push_back({"grAb", grab});
    // A second grAb chunk with other offsets: the first one must win.
    after.after_image.push_back({"grAb", u32be(1) + u32be(2)});
    EXPECT_EQ(read(build_png(after)).offsets, (PngOffsets{-12, 34}));
}

// Bytes 8 to 32 are the old IHDR chunk: 4 of length, 4 of name, 13 of data and 4 of CRC. The next
// chunk begins at 33.
std::string with_ihdr(const std::string& file, const std::string& ihdr) {
    return file.substr(0, 8) + png_chunk("IHDR", ihdr) + file.substr(33);
}

TEST(PngFormat, RefusesDamagedFilesWithTheReason) {
    const std::string good = build_png(indexed_spec(8, false, 256));
    ASSERT_EQ(read(good).width, 5);

    for (std::size_t length = 0; length < good.size(); ++length)
        EXPECT_NE(failure_of(good.substr(0, length)), "(accepted)") << "cut at " << length;
    // Byte 40 falls inside the name of the chunk after IHDR: 33 + 4 bytes of length + 3 letters.
    EXPECT_EQ(failure_of(good.substr(0, 40)), "the file ends early");
    EXPECT_EQ(failure_of("GIF89a and more bytes"), "not a PNG file");

    std::string bad_pixel = good;
    // This flip also spoils the chunk's CRC, yet the expected reason is zlib's own, for inflated
    // bytes that do not match their checksum.
    bad_pixel[bad_pixel.find("IDAT") + 4 + 9] ^= 1;
    EXPECT_EQ(failure_of(bad_pixel), "IDAT: incorrect data check");
    std::string bad_crc = good;
    bad_crc[good.size() - 12 - 1] ^= 1;  // the last byte of IDAT's CRC, before IEND
    EXPECT_EQ(failure_of(bad_crc), "IDAT: CRC error");
    PngSpec grab = indexed_spec(8, false, 256);
    grab.before_image.push_back({"grAb", std::string(8, '\0')});
    std::string bad_grab = build_png(grab);
    bad_grab[bad_grab.find("grAb") + 12] ^= 1;  // the last byte of its CRC
    EXPECT_EQ(failure_of(bad_grab), "grAb: CRC error");

    // The header's data follows 8 bytes of signature, 4 of length and 4 of name. Within it, bytes
    // 4 to 7 are the height, high byte first, and byte 8 is the depth.
    const std::string ihdr = good.substr(16, 13);
    std::string depth3 = ihdr;
    depth3[8] = 3;
    EXPECT_NE(failure_of(with_ihdr(good, depth3)), "(accepted)");
    std::string taller = ihdr;
    taller[7] = 4;  // four rows declared, three stored
    EXPECT_NE(failure_of(with_ihdr(good, taller)), "(accepted)");

    EXPECT_EQ(failure_of(good, {4, 200}), "5 x 3 pixels, more than 4 x 200");
    EXPECT_EQ(failure_of(good, {320, 2}), "5 x 3 pixels, more than 320 x 2");

    PngSpec few_colours = indexed_spec(8, false, 256);
    // Ten colours allow indexes 0 to 9. The first row holds 0, 3, 6, 9, 12, so 12 is the first one
    // refused.
    few_colours.before_image[0].data.resize(3 * 10);
    EXPECT_EQ(failure_of(build_png(few_colours)), "pixel index 12 beyond the palette of 10 colours");

    PngSpec short_grab = indexed_spec(8, false, 256);
    short_grab.before_image.push_back({"grAb", std::string(7, '\0')});
    EXPECT_EQ(failure_of(build_png(short_grab)), "grAb chunk of 7 bytes, not 8");

    PngSpec critical = indexed_spec(8, false, 256);
    // A capital first letter marks a chunk as critical, and a reader that does not know such a
    // chunk must refuse the file.
    critical.before_image.push_back({"ABCD", "x"});
    EXPECT_NE(failure_of(build_png(critical)), "(accepted)");

    PngSpec no_palette = indexed_spec(8, false, 256);
    no_palette.before_image.clear();
    EXPECT_NE(failure_of(build_png(no_palette)), "(accepted)");
}

}  // namespace
