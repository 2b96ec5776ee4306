#include "common/banded_image.h"

#include <algorithm>

namespace wad {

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

void BandedImage::set_up_unfilled(int width, int height) { allocate(width, height, 0); }

void BandedImage::set_up_flat() {
    release();
    width_ = height_ = kFlatSide;
    flat_ = true;
    bands_[0].assign(kFlatSide * kFlatSide, 0);
}

void BandedImage::release() {
    for (auto& band : bands_) std::vector<std::uint8_t>().swap(band);
    width_ = height_ = 0;
    flat_ = false;
}

}  // namespace wad
