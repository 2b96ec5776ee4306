// Encodes decoded pixels as DOOM graphic data: a picture as its header,
// column table and columns of posts that leave out the transparent index,
// or a flat as its 4096 pixel bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "common/banded_image.h"

namespace wad::rawgen {

struct PictureOffsets {
    std::int16_t left = 0;
    std::int16_t top = 0;
};

// One column's posts from top to bottom, then the byte 255.
void encode_column(const BandedImage& image, int column, std::vector<std::uint8_t>& out);

// The whole picture entry (without the zero bytes that round it up).
std::vector<std::uint8_t> encode_picture(const BandedImage& image, PictureOffsets offsets);

// The flat entry: its 64 rows in order.
std::vector<std::uint8_t> encode_flat(const BandedImage& image);

}  // namespace wad::rawgen
