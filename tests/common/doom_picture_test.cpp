// The DOOM picture and flat codec: columns as posts, encode then decode
// gives the image back, and the decoder refuses what is no picture or is cut
// short.
#include <gtest/gtest.h>

#include <random>

#include "common/doom_picture.h"
#include "common/little_endian.h"

using namespace wad;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The pixels are given row by row, so (x, y) is at y * width + x; the vector must hold width *
// height of them.
BandedImage image_of(int width, int height, const std::vector<std::uint8_t>& pixels) {
    BandedImage image;
    image.set_up_picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.put(x, y, pixels[static_cast<std::size_t>(y) * width + x]);
    return image;
}

// The reverse of image_of. Each row is fetched through row(y), because the rows of a picture lie
// in separate bands and one long copy could run past a band.
Bytes pixels_of(const BandedImage& image) {
    Bytes pixels;
    for (int y = 0; y < image.height(); ++y)
        pixels.insert(pixels.end(), image.row(y), image.row(y) + image.width());
    return pixels;
}

// The posts of one column: a picture one column wide, less its header and
// one-entry column table.
Bytes column_of(const Bytes& pixels) {
    // The vector's size is the height, so each pixel is one row of column 0. The 12 bytes skipped
    // below are the 8-byte header and one 4-byte offset.
    const Bytes picture = encode_picture(pixels, 1, static_cast<int>(pixels.size()), PictureOffsets{0, 0});
    return Bytes(picture.begin() + 12, picture.end());
}

// A picture's bytes: header, the given column offsets, then data.
Bytes picture_bytes(int width, int height, const std::vector<std::uint32_t>& offsets, const Bytes& data) {
    // The number of offsets is not tied to width, so a test can build a table that is too short.
    // Offsets count from the start of the picture: with n of them, data begins at 8 + 4 * n.
    Bytes bytes(8 + 4 * offsets.size());
    // The cast lets a test store a negative width: -1 becomes 0xFFFF.
    le::put16(&bytes[0], static_cast<std::uint16_t>(width));
    le::put16(&bytes[2], static_cast<std::uint16_t>(height));
    // 0xFFFE is -2 as a signed 16-bit value. This left offset and the top offset 9 are the ones
    // the shared-column test expects back.
    le::put16(&bytes[4], 0xFFFE);
    le::put16(&bytes[6], 9);
    for (std::size_t k = 0; k < offsets.size(); ++k) le::put32(&bytes[8 + 4 * k], offsets[k]);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// For tests that look at the outcome alone; the offsets and the image are dropped.
PictureDecode decode(const Bytes& bytes) {
    PictureOffsets offsets;
    BandedImage image;
    return decode_picture(bytes, offsets, image);
}

TEST(DoomPicture, ColumnsAsPosts) {
    // Rows 2 and 3 make the post 2, 2, 5, 5, 6, 6: top, length, pad, pixels, pad. The pads repeat
    // the first and the last pixel. Row 5 makes 5, 1, 7, 7, 7, and 255 ends the column.
    EXPECT_EQ(column_of({247, 247, 5, 6, 247, 7}), (Bytes{2, 2, 5, 5, 6, 6, 5, 1, 7, 7, 7, 255}));
    EXPECT_EQ(column_of({247, 247, 247}), Bytes{255});
    // 200 opaque rows are one post of length 200, across all four bands.
    Bytes tall = column_of(Bytes(200, 9));
    // Top, length, two pads and the end byte add 5 to the 200 pixels.
    ASSERT_EQ(tall.size(), 205u);
    EXPECT_EQ(tall[0], 0);
    EXPECT_EQ(tall[1], 200);
    EXPECT_EQ(tall.back(), 255);
    // Alternating rows: 100 posts of 5 bytes and the end byte.
    Bytes alternating;
    for (int i = 0; i < 200; ++i) alternating.push_back(i % 2 ? 247 : 1);
    EXPECT_EQ(column_of(alternating).size(), 501u);
}

// Posts and gaps that begin and end at every place around the eight rows
// the encoder looks at at once.
TEST(DoomPicture, PostsEndingAtEveryRow) {
    for (const int height : {1, 7, 8, 9, 15, 16, 17, 200}) {
        for (int top = 0; top < height; ++top) {
            // Length 200 reaches the bottom from every top, since the end is limited to the
            // height.
            for (const int length : {1, 7, 8, 9, 200}) {
                Bytes pixels(static_cast<std::size_t>(height), 247);
                const int end = std::min(height, top + length);
                // Each pixel holds its row number, so a post read from the wrong row shows up.
                // Rows stay below 200 and so never equal the transparent 247.
                for (int row = top; row < end; ++row) pixels[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>(row);
                // For height 9, top 7 and length 8 the end is 9, and the column is 7, 2, 7, 7, 8,
                // 8, 255.
                Bytes expected = {static_cast<std::uint8_t>(top), static_cast<std::uint8_t>(end - top)};
                expected.push_back(pixels[static_cast<std::size_t>(top)]);
                expected.insert(expected.end(), pixels.begin() + top, pixels.begin() + end);
                expected.push_back(pixels[static_cast<std::size_t>(end - 1)]);
                expected.push_back(255);
                EXPECT_EQ(column_of(pixels), expected) << height << " high, rows " << top << " to " << end;
            }
        }
    }
}

TEST(DoomPicture, ThreeByOneLayout) {
    // The table ends at 8 + 4 * 3 = 20, where column 0 starts. Its post and end byte take 6 bytes,
    // so column 1 is at 26; being transparent it is a lone 255, which puts column 2 at 27. The
    // left offset -5 is stored as 0xFB, 0xFF.
    const Bytes encoded = encode_picture(image_of(3, 1, {1, 247, 2}), PictureOffsets{-5, 0});
    EXPECT_EQ(encoded, (Bytes{3, 0, 1, 0, 0xFB, 0xFF, 0, 0, 20, 0, 0, 0, 26, 0, 0, 0, 27, 0, 0, 0,
                              0, 1, 1, 1, 1, 255, 255, 0, 1, 2, 2, 2, 255}));
}

TEST(DoomPicture, EncodeThenDecodeGivesTheImageBack) {
    // The fixed seed gives the same pixels on every run, so a failing case can be repeated.
    std::mt19937 random(7);
    struct Case {
        int width;
        int height;
        int transparent_percent;
    };
    // The heights include values at and next to multiples of 8, the encoder's step, and of 50, the
    // height of a band. 320 x 200 is the largest size the decoder accepts.
    const std::vector<Case> cases = {{1, 1, 0},    {1, 1, 100},  {3, 1, 40},    {64, 64, 30}, {17, 50, 50},
                                     {9, 51, 20},  {5, 101, 70}, {320, 200, 0}, {320, 200, 35}, {320, 200, 100},
                                     {2, 200, 95},  {8, 8, 30},   {16, 9, 50},   {15, 17, 10},  {24, 7, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", " +
                     std::to_string(c.transparent_percent) + "%");
        Bytes pixels(static_cast<std::size_t>(c.width) * c.height);
        for (auto& pixel : pixels) {
            pixel = static_cast<std::uint8_t>(random() % 256);
            // A random 247 is transparent already, so even the cases with 0 percent can have a few
            // clear pixels. With 100 percent the second test always holds.
            if (pixel == BandedImage::kTransparent || static_cast<int>(random() % 100) < c.transparent_percent)
                pixel = BandedImage::kTransparent;
        }
        // Left runs from -199 for width 1 to 120 for width 320, and top is the lowest 16-bit
        // value, so the signs must survive both ways.
        const PictureOffsets offsets{static_cast<std::int16_t>(c.width - 200), -32768};
        const Bytes encoded = encode_picture(pixels, c.width, c.height, offsets);
        // Its columns are those encoded one by one, in order after the table.
        Bytes columns;
        for (int x = 0; x < c.width; ++x) {
            // Each offset must equal the table's end plus the bytes of all columns before it. This
            // also requires equal columns to be stored each time, not shared.
            ASSERT_EQ(le::u32(&encoded[8 + 4 * static_cast<std::size_t>(x)]), 8 + 4 * c.width + columns.size());
            Bytes column;
            for (int y = 0; y < c.height; ++y) column.push_back(pixels[static_cast<std::size_t>(y) * c.width + x]);
            const Bytes posts = column_of(column);
            columns.insert(columns.end(), posts.begin(), posts.end());
        }
        EXPECT_EQ(Bytes(encoded.begin() + 8 + 4 * c.width, encoded.end()), columns);

        PictureOffsets decoded_offsets;
        BandedImage decoded;
        ASSERT_EQ(decode_picture(encoded, decoded_offsets, decoded), PictureDecode::decoded);
        EXPECT_EQ(decoded.width(), c.width);
        EXPECT_EQ(decoded.height(), c.height);
        EXPECT_EQ(decoded_offsets.left, offsets.left);
        EXPECT_EQ(decoded_offsets.top, offsets.top);
        EXPECT_EQ(pixels_of(decoded), pixels);
        // Every byte belongs to the picture: one byte less is no picture.
        EXPECT_EQ(decode(Bytes(encoded.begin(), encoded.end() - 1)), PictureDecode::not_a_picture);
    }
}

TEST(DoomPicture, ColumnsInAnyOrderSharedAndPostsBelowTheHeightDropped) {
    // Data A at 20, B at 26; columns point at B, A, B. B's post starts at row
    // 1 with 3 pixels in a picture 2 high: the last two are dropped.
    const Bytes a = {0, 1, 0, 4, 0, 255};
    // The post puts 7 in row 1; 8 and 9 would fall in rows 2 and 3. The decoder must still step
    // over them to find the end byte.
    const Bytes b = {1, 3, 0, 7, 8, 9, 0, 255};
    Bytes data = a;
    data.insert(data.end(), b.begin(), b.end());
    const Bytes bytes = picture_bytes(3, 2, {26, 20, 26}, data);
    PictureOffsets offsets;
    BandedImage image;
    ASSERT_EQ(decode_picture(bytes, offsets, image), PictureDecode::decoded);
    EXPECT_EQ(offsets.left, -2);
    EXPECT_EQ(offsets.top, 9);
    // Row by row: the top row is clear, 4, clear from B, A, B, and the bottom row is 7, clear, 7.
    EXPECT_EQ(pixels_of(image), (Bytes{247, 4, 247, 7, 247, 7}));
}

TEST(DoomPicture, TheDecoderRefusesWhatIsNoPicture) {
    // A valid column of one byte, so in the cases for a wrong size the column data itself gives no
    // cause for refusal.
    const Bytes empty_column = {255};
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Each case has one main defect. A picture of width 1 has its data at 12, so with one data
    // byte offset 13 is just past the end. In the post cases the length byte promises more than
    // follows: 8 pixels with two present, or 2 pixels without the closing pad.
    const std::vector<Case> cases = {
        {"width 0", picture_bytes(0, 1, {}, empty_column)},
        {"width 321", picture_bytes(321, 1, std::vector<std::uint32_t>(321, 8 + 4 * 321), empty_column)},
        {"height 0", picture_bytes(1, 0, {12}, empty_column)},
        {"height 201", picture_bytes(1, 201, {12}, empty_column)},
        {"negative width", picture_bytes(-1, 1, {12}, empty_column)},
        {"the header cut", Bytes{1, 0, 1, 0, 0}},
        {"the column table cut", picture_bytes(2, 1, {16}, {})},
        {"a column offset beyond the end", picture_bytes(1, 1, {13}, empty_column)},
        {"a column without its end", picture_bytes(1, 1, {12}, {0, 1, 0, 5, 0})},
        {"a post cut in its pixels", picture_bytes(1, 9, {12}, {0, 8, 0, 1, 2})},
        {"a post cut before its pad byte", picture_bytes(1, 9, {12}, {0, 2, 0, 1, 2})},
        {"a post cut in its head", picture_bytes(1, 9, {12}, {0, 2})},
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.bytes), PictureDecode::not_a_picture) << c.what;
}

// Bytes that end before the picture's length: the source has no more.
TEST(DoomPicture, BytesMissingInsideTheLengthAreCutShort) {
    const Bytes whole = encode_picture(image_of(2, 2, {1, 2, 247, 3}), PictureOffsets{});
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        // The span holds only the first cut bytes, while decode_picture is still told the full
        // length. That difference makes the result cut_short; in the tests above the length
        // shrinks with the bytes and the result is not_a_picture.
        PictureSpan span(std::span<const std::uint8_t>(whole.data(), cut));
        PictureOffsets offsets;
        BandedImage image;
        EXPECT_EQ(decode_picture(span, whole.size(), offsets, image), PictureDecode::cut_short) << cut;
    }
}

TEST(DoomPicture, FlatsAndTheHeaderLine) {
    Bytes flat(kFlatSize);
    // Adding i / 64 makes row y start at 65 * y modulo 256, different for all 64 rows. With i * 13
    // alone the rows would repeat every four, and swapped rows could go unseen.
    for (std::size_t i = 0; i < flat.size(); ++i) flat[i] = static_cast<std::uint8_t>(i * 13 + i / 64);
    BandedImage image;
    decode_flat(flat.data(), image);
    EXPECT_EQ(image.width(), 64);
    EXPECT_EQ(image.height(), 64);
    EXPECT_EQ(image.row(1)[0], flat[64]);
    // Reads all 64 rows from the start of row 0, so this also requires a flat's rows to lie one
    // after another in memory.
    EXPECT_EQ(Bytes(image.row(0), image.row(0) + kFlatSize), flat);
    EXPECT_EQ(picture_header_line(PictureSize{32, 16}, PictureOffsets{15, -2}), "32,16,15,-2\r\n");
}

}  // namespace
