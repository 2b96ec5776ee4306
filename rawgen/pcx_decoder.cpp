// Header checks and run-length decoding of PCX images.
#include "rawgen/pcx_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/little_endian.h"

namespace wad::rawgen {

namespace {

constexpr int kMaxWidth = 320;
constexpr int kMaxHeight = 200;
constexpr int kRunMark = 192;

struct PcxSize {
    int width;
    int height;
};

// The checks of the header in their fixed order; a size below 1 (an edge
// beyond the opposite one) is refused as well, so no count derived from it
// is ever used.
bool accepted_size(const std::array<std::uint8_t, 128>& header, PcxMode mode, PcxSize& size) {
    if (header[0] != 10 || header[1] != 5 || header[2] != 1 || header[3] != 8) return false;
    size.width = static_cast<std::int16_t>(le::s16(&header[8]) - le::s16(&header[4]) + 1);
    size.height = static_cast<std::int16_t>(le::s16(&header[10]) - le::s16(&header[6]) + 1);
    if (size.width > kMaxWidth || size.height > kMaxHeight) return false;
    if (header[65] != 1 || le::u16(&header[68]) != 1) return false;
    if (mode == PcxMode::Flat && (size.width != BandedImage::kFlatSide || size.height != BandedImage::kFlatSide))
        return false;
    return size.width >= 1 && size.height >= 1;
}

// One run: its length (0 to 63) and value; false at the end of the file.
bool next_run(InputFile& input, int& length, std::uint8_t& value) {
    const int c = input.get();
    if (c < 0) return false;
    if (c >= kRunMark) {
        const int v = input.get();
        if (v < 0) return false;
        length = c - kRunMark;
        value = static_cast<std::uint8_t>(v);
    } else {
        length = 1;
        value = static_cast<std::uint8_t>(c);
    }
    return true;
}

}  // namespace

bool decode_pcx(InputFile& input, PcxMode mode, BandedImage& image) {
    std::array<std::uint8_t, 128> header{};
    if (input.read(header.data(), header.size()) != header.size()) return false;
    PcxSize size{};
    if (!accepted_size(header, mode, size)) return false;

    if (mode == PcxMode::Flat) {
        // The block is filled in one running sequence: a run past the end of
        // a row goes on at the start of the next, and nothing lands past the
        // block's last byte.
        image.set_up_flat();
        std::uint8_t* block = image.row(0);
        const int block_size = BandedImage::kFlatSide * BandedImage::kFlatSide;
        int filled = 0;
        for (int row = 0; row < size.height; ++row) {
            for (int column = 0; column < size.width;) {
                int length = 0;
                std::uint8_t value = 0;
                if (!next_run(input, length, value)) return false;
                const int stored = std::min(length, block_size - filled);
                std::memset(block + filled, value, static_cast<std::size_t>(stored));
                filled += stored;
                column += length;
            }
        }
        return true;
    }

    // A picture row starts afresh at its first column: surplus pixels of a
    // run past the row's end are lost.
    image.set_up_unfilled(size.width, size.height);
    for (int row = 0; row < size.height; ++row) {
        std::uint8_t* pixels = image.row(row);
        for (int column = 0; column < size.width;) {
            int length = 0;
            std::uint8_t value = 0;
            if (!next_run(input, length, value)) return false;
            const int stored = std::min(length, size.width - column);
            std::memset(pixels + column, value, static_cast<std::size_t>(stored));
            column += length;
        }
    }
    return true;
}

}  // namespace wad::rawgen
