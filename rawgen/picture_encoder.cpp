// Column encoding of pictures and the block of flats.
#include "rawgen/picture_encoder.h"

#include "common/little_endian.h"

namespace wad::rawgen {

namespace {
constexpr std::uint8_t kColumnEnd = 255;
}

void encode_column(const BandedImage& image, int column, std::vector<std::uint8_t>& out) {
    const int height = image.height();
    // Room for the worst case (posts of one pixel between single gaps),
    // written through a pointer and cut back to what was used.
    const std::size_t start = out.size();
    out.resize(start + 3 * static_cast<std::size_t>(height) + 5);
    std::uint8_t* at = out.data() + start;
    int row = 0;
    while (row < height) {
        std::uint8_t pixel = image.row(row)[column];
        if (pixel == BandedImage::kTransparent) {
            ++row;
            continue;
        }
        // A post: top row, length, a copy of its first pixel, the pixels,
        // a copy of its last pixel.
        *at++ = static_cast<std::uint8_t>(row);
        std::uint8_t* length = at++;
        *at++ = pixel;
        const int top = row;
        std::uint8_t last = pixel;
        while (row < height && (pixel = image.row(row)[column]) != BandedImage::kTransparent) {
            *at++ = last = pixel;
            ++row;
        }
        *length = static_cast<std::uint8_t>(row - top);
        *at++ = last;
    }
    *at++ = kColumnEnd;
    out.resize(static_cast<std::size_t>(at - out.data()));
}

std::vector<std::uint8_t> encode_picture(const BandedImage& image, PictureOffsets offsets) {
    const int width = image.width();
    const std::size_t table_size = 4 * static_cast<std::size_t>(width);
    std::vector<std::uint8_t> out(8 + table_size);
    le::put16(&out[0], static_cast<std::uint16_t>(width));
    le::put16(&out[2], static_cast<std::uint16_t>(image.height()));
    le::put16(&out[4], static_cast<std::uint16_t>(offsets.left));
    le::put16(&out[6], static_cast<std::uint16_t>(offsets.top));
    for (int column = 0; column < width; ++column) {
        le::put32(&out[8 + 4 * static_cast<std::size_t>(column)], static_cast<std::uint32_t>(out.size()));
        encode_column(image, column, out);
    }
    return out;
}

std::vector<std::uint8_t> encode_flat(const BandedImage& image) {
    const int side = BandedImage::kFlatSide;
    const std::uint8_t* block = image.row(0);
    return std::vector<std::uint8_t>(block, block + side * side);
}

}  // namespace wad::rawgen
