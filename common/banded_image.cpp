// Setting up and filling the bands of a BandedImage, column by column.
#include "common/banded_image.h"

#include <algorithm>

namespace wad {

// Negative sizes become 0. A height of 120 gives bands of 50, 50, 20 and 0 rows; 260 gives 50, 50,
// 50 and 110.
void BandedImage::allocate(int width, int height, std::uint8_t fill) {
    release();
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    for (int band = 0; band < 4; ++band) {
        int rows = height_ - band * kBandRows;
        if (band < 3) rows = std::min(rows, kBandRows);  // band 3 takes all the rest
        rows = std::max(rows, 0);
        if (band == 0 || rows > 0)
            bands_[band].assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(width_), fill);
    }
}

void BandedImage::set_up_picture(int width, int height) { allocate(width, height, kTransparent); }


void BandedImage::set_up_flat() {
    release();
    width_ = height_ = kFlatSide;
    flat_ = true;
    bands_[0].assign(kFlatSide * kFlatSide, 0);
}

void BandedImage::put_column(int column, int row, const std::uint8_t* pixels, int count) {
    if (column < 0 || column >= width_) return;
    // Pixels above the image are skipped: row -3 with count 10 stores the last seven from row 0.
    if (row < 0) {
        pixels -= row;
        count += row;
        row = 0;
    }
    // This is negative when the column lies wholly outside, and the loop then stores nothing.
    count = std::min(count, height_ - row);
    const std::size_t stride = row_stride();
    while (count > 0) {
        // Bands are separate buffers, so a run stops where its band ends: 10 pixels from row 45 go
        // as 5 and 5.
        const int run = std::min(count, rows_left_in_band(row));
        std::uint8_t* at = this->row(row) + column;
        for (int k = 0; k < run; ++k, at += stride) *at = pixels[k];
        pixels += run;
        count -= run;
        row += run;
    }
}

// The column is not checked here and must lie inside the image.
void BandedImage::copy_column(int column, std::uint8_t* out) const {
    const std::size_t stride = row_stride();
    for (int row = 0; row < height_;) {
        const int run = rows_left_in_band(row);
        const std::uint8_t* at = this->row(row) + column;
        for (int k = 0; k < run; ++k, at += stride) *out++ = *at;
        row += run;
    }
}

void BandedImage::release() {
    // Swapping with an empty vector gives up the storage, which clear() would keep.
    for (auto& band : bands_) std::vector<std::uint8_t>().swap(band);
    width_ = height_ = 0;
    flat_ = false;
}

}  // namespace wad
