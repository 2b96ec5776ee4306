// The decoded pixels of a picture or flat: one palette index per pixel, held
// in up to four bands of rows (0-49, 50-99, 100-149, 150 and beyond). The
// exporter decodes pictures into it and the PCX and PNG writers read its
// rows. (The converter encodes pictures straight from the rows of indices it
// decodes.)
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "common/palette.h"

namespace wad {

class BandedImage {
public:
    static constexpr std::uint8_t kTransparent = kTransparentIndex;
    static constexpr int kBandRows = 50;
    static constexpr int kFlatSide = 64;

    // A picture: every band filled with the transparent index.
    void set_up_picture(int width, int height);
    // A flat: band 0 alone holds all 64 rows of 64 pixels.
    void set_up_flat();
    void release();

    int width() const { return width_; }
    int height() const { return height_; }

    // Pixels outside the image are not stored.
    void put(int column, int row, std::uint8_t value) {
        if (inside(column, row)) this->row(row)[column] = value;
    }
    // Stores count pixels down a column from row on, a band at a time; those
    // outside the image are not stored.
    void put_column(int column, int row, const std::uint8_t* pixels, int count);
    // Copies the column's height() pixels, top to bottom, into out.
    void copy_column(int column, std::uint8_t* out) const;

    // Start of row r, width() bytes long; row must lie inside the image.
    // Rows step through the bands 50 at a time; band 3 takes all from 150 on.
    const std::uint8_t* row(int row) const {
        if (flat_) return bands_[0].data() + static_cast<std::size_t>(row) * kFlatSide;
        const int band = row >= 3 * kBandRows ? 3 : row / kBandRows;
        const int band_row = row - band * kBandRows;
        return bands_[band].data() + static_cast<std::size_t>(band_row) * static_cast<std::size_t>(width_);
    }
    std::uint8_t* row(int row) { return const_cast<std::uint8_t*>(static_cast<const BandedImage&>(*this).row(row)); }

private:
    bool inside(int column, int row) const { return column >= 0 && column < width_ && row >= 0 && row < height_; }
    // The rows from row (inside the image) to the end of its band.
    int rows_left_in_band(int row) const {
        if (flat_ || row >= 3 * kBandRows) return height_ - row;
        return std::min(height_, (row / kBandRows + 1) * kBandRows) - row;
    }
    std::size_t row_stride() const { return flat_ ? kFlatSide : static_cast<std::size_t>(width_); }
    void allocate(int width, int height, std::uint8_t fill);

    std::array<std::vector<std::uint8_t>, 4> bands_;
    int width_ = 0;
    int height_ = 0;
    bool flat_ = false;
};

}  // namespace wad
