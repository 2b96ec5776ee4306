// The DOOM picture and flat formats, in both directions. A picture is an
// 8-byte header (width, height, left offset, top offset; signed 16-bit), a
// table of one 32-bit offset per column counted from the picture's first
// byte, and the columns: each a run of posts (top row, length, a pad byte,
// the pixels from top to bottom, a pad byte) closed by a top row of 255.
// Rows no post covers are transparent. A flat is 64 rows of 64 palette
// indices, row after row, with no header. The picture header file keeps a
// picture's size and offsets beside its PCX or PNG image in one text line.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/banded_image.h"

namespace wad {

inline constexpr int kMaxPictureWidth = 320;
inline constexpr int kMaxPictureHeight = 200;
inline constexpr std::size_t kPictureHeaderSize = 8;
inline constexpr std::size_t kFlatSize = BandedImage::kFlatSide * BandedImage::kFlatSide;
inline constexpr std::uint8_t kColumnEnd = 255;

struct PictureSize {
    std::int16_t width = 0;
    std::int16_t height = 0;
};

struct PictureOffsets {
    std::int16_t left = 0;
    std::int16_t top = 0;
};

// The width and height held by a picture's first four bytes.
PictureSize picture_size(const std::uint8_t* first_four);

// The picture test's bounds: 1 <= width <= 320 and 1 <= height <= 200.
bool picture_size_accepted(PictureSize size);

// Where the decoder finds a picture's bytes. Offsets count from the
// picture's first byte.
class PictureBytes {
public:
    // The count bytes from offset on, contiguous, valid until the next call;
    // nullptr when they are not all there.
    virtual const std::uint8_t* view(std::uint64_t offset, std::size_t count) = 0;

protected:
    ~PictureBytes() = default;
};

// A picture held whole in memory.
class PictureSpan final : public PictureBytes {
public:
    explicit PictureSpan(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    const std::uint8_t* view(std::uint64_t offset, std::size_t count) override {
        if (offset > bytes_.size() || count > bytes_.size() - offset) return nullptr;
        return bytes_.data() + offset;
    }

private:
    std::span<const std::uint8_t> bytes_;
};

enum class PictureDecode {
    decoded,        // the image and offsets are set
    not_a_picture,  // the size fails the picture test, or a byte the picture
                    // needs lies at or beyond its length
    cut_short,      // a byte inside the length was not there
};

// Decodes a picture of the given length (the bytes at offsets 0 to length-1
// belong to it): the header, then every column from its own offset, so
// columns may be stored in any order or shared. The image is set up for the
// width and height and filled with the transparent index before the posts
// are put; pixels below the height are dropped. Each post needs its top row,
// length, both pad bytes and its pixels; a column needs every post up to its
// closing 255. When the result is not decoded the image holds nothing to use.
PictureDecode decode_picture(PictureBytes& bytes, std::uint64_t length, PictureOffsets& offsets,
                             BandedImage& image);

// The same for a picture held whole in memory, its length that of the span.
PictureDecode decode_picture(std::span<const std::uint8_t> bytes, PictureOffsets& offsets, BandedImage& image);

// A whole picture from rows of palette indices, top first, each width bytes
// long: header with the size and the offsets, the column table, and the
// columns from left to right, each directly after the one before; a column
// is its posts from top to bottom (each a run of rows whose pixels are not
// the transparent index, of any length up to the column's height), then the
// byte 255. Without the zero bytes that round a raw entry file up.
std::vector<std::uint8_t> encode_picture(std::span<const std::uint8_t> rows, int width, int height,
                                         PictureOffsets offsets);
// The same from an image's rows.
std::vector<std::uint8_t> encode_picture(const BandedImage& image, PictureOffsets offsets);

// A flat's 4096 bytes into an image set up as a flat.
void decode_flat(const std::uint8_t* bytes, BandedImage& image);

// The picture header file's one line: "width,height,left,top" and CR LF.
std::string picture_header_line(PictureSize size, PictureOffsets offsets);

}  // namespace wad
