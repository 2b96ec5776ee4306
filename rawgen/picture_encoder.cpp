// Column encoding of pictures and the block of flats.
#include "picture_encoder.h"

#include "little_endian.h"

namespace {
constexpr std::uint8_t kColumnEnd = 255;
}

void encode_column(const BandedImage& image, int column, std::vector<std::uint8_t>& out) {
    const int height = image.height();
    int row = 0;
    while (row < height) {
        if (image.get(column, row) == BandedImage::kTransparent) {
            ++row;
            continue;
        }
        // A post: top row, length, a copy of its first pixel, the pixels,
        // a copy of its last pixel.
        const std::size_t start = out.size();
        out.push_back(static_cast<std::uint8_t>(row));
        out.push_back(0);
        out.push_back(image.get(column, row));
        std::uint8_t last = 0;
        int length = 0;
        while (row < height && (last = image.get(column, row)) != BandedImage::kTransparent) {
            out.push_back(last);
            ++length;
            ++row;
        }
        last = out.back();
        out[start + 1] = static_cast<std::uint8_t>(length);
        out.push_back(last);
    }
    out.push_back(kColumnEnd);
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
