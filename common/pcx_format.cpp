// Run-length coding of PCX rows, the header the exporter writes, and the
// header checks and run-length decoding of the converter.
#include "common/pcx_format.h"

#include <algorithm>
#include <cstring>

#include "common/little_endian.h"

namespace wad {

namespace {

constexpr std::uint8_t kRunFlag = 192;  // two top bits set: a count byte
constexpr std::size_t kShownCyanAt = 3 * BandedImage::kTransparent;
constexpr int kMaxWidth = 320;
constexpr int kMaxHeight = 200;

struct PcxSize {
    int width;
    int height;
};

// The checks of the header in their fixed order; a size below 1 (an edge
// beyond the opposite one) is refused as well, so no count derived from it
// is ever used.
bool accepted_size(std::span<const std::uint8_t> header, PcxLayout layout, PcxSize& size) {
    if (header[0] != 10 || header[1] != 5 || header[2] != 1 || header[3] != 8) return false;
    size.width = static_cast<std::int16_t>(le::s16(&header[8]) - le::s16(&header[4]) + 1);
    size.height = static_cast<std::int16_t>(le::s16(&header[10]) - le::s16(&header[6]) + 1);
    if (size.width > kMaxWidth || size.height > kMaxHeight) return false;
    if (header[65] != 1 || le::u16(&header[68]) != 1) return false;
    if (layout == PcxLayout::Flat && (size.width != BandedImage::kFlatSide || size.height != BandedImage::kFlatSide))
        return false;
    return size.width >= 1 && size.height >= 1;
}

// Reads run after run from the bytes after the header.
class RunReader {
public:
    explicit RunReader(std::span<const std::uint8_t> data) : data_(data) {}

    // One run: its length (0 to 63) and value; false at the end of the data.
    bool next(int& length, std::uint8_t& value) {
        if (at_ == data_.size()) return false;
        const std::uint8_t c = data_[at_++];
        if (c >= kRunFlag) {
            if (at_ == data_.size()) return false;
            length = c - kRunFlag;
            value = data_[at_++];
        } else {
            length = 1;
            value = c;
        }
        return true;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
};

}  // namespace

int append_pcx_run(std::uint8_t value, int length, std::vector<std::uint8_t>& out) {
    if (length <= 0) return 0;
    if (length == 1 && value < kRunFlag) {
        out.push_back(value);
        return 1;
    }
    out.push_back(static_cast<std::uint8_t>(kRunFlag + length));
    out.push_back(value);
    return 2;
}

std::size_t append_pcx_row(const std::uint8_t* pixels, int count, std::vector<std::uint8_t>& out) {
    if (count <= 0) return 0;
    const std::size_t before = out.size();
    std::uint8_t value = pixels[0];
    int length = 1;
    for (int x = 1; x < count; ++x) {
        if (pixels[x] == value) {
            // A full run is written at once; the next equal pixel starts a new one.
            if (++length == kPcxMaxRun) {
                append_pcx_run(value, length, out);
                length = 0;
            }
        } else {
            append_pcx_run(value, length, out);
            value = pixels[x];
            length = 1;
        }
    }
    append_pcx_run(value, length, out);
    return out.size() - before;
}

std::array<std::uint8_t, kPcxHeaderSize> pcx_header(int width, int height) {
    std::array<std::uint8_t, kPcxHeaderSize> header{};
    header[0] = 10;  // maker mark
    header[1] = 5;   // version
    header[2] = 1;   // run-length encoding
    header[3] = 8;   // bits per pixel
    le::put16(&header[8], static_cast<std::uint16_t>(width - 1));
    le::put16(&header[10], static_cast<std::uint16_t>(height - 1));
    // The resolution fields hold the picture's own size.
    le::put16(&header[12], static_cast<std::uint16_t>(width));
    le::put16(&header[14], static_cast<std::uint16_t>(height));
    header[65] = 1;  // colour planes
    le::put16(&header[66], static_cast<std::uint16_t>(width));  // bytes per line, odd widths stay odd
    le::put16(&header[68], 1);  // palette type
    return header;
}

std::vector<std::uint8_t> encode_pcx(const BandedImage& image, const Palette& palette, bool keep_transparent) {
    const int width = image.width();
    const int height = image.height();
    const auto header = pcx_header(width, height);
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    // At most two bytes per pixel, plus header, marker and palette.
    bytes.reserve(kPcxHeaderSize + 2 * static_cast<std::size_t>(width) * height + 1 + palette.size());
    for (int row = 0; row < height; ++row) append_pcx_row(image.row(row), width, bytes);
    bytes.push_back(kPcxPaletteMarker);
    const std::size_t palette_at = bytes.size();
    bytes.insert(bytes.end(), palette.begin(), palette.end());
    if (!keep_transparent) {
        bytes[palette_at + kShownCyanAt] = 0;
        bytes[palette_at + kShownCyanAt + 1] = 255;
        bytes[palette_at + kShownCyanAt + 2] = 255;
    }
    return bytes;
}

bool decode_pcx(std::span<const std::uint8_t> file, PcxLayout layout, BandedImage& image) {
    if (file.size() < kPcxHeaderSize) return false;
    PcxSize size{};
    if (!accepted_size(file.first(kPcxHeaderSize), layout, size)) return false;
    RunReader runs(file.subspan(kPcxHeaderSize));

    if (layout == PcxLayout::Flat) {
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
                if (!runs.next(length, value)) return false;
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
            if (!runs.next(length, value)) return false;
            const int stored = std::min(length, size.width - column);
            std::memset(pixels + column, value, static_cast<std::size_t>(stored));
            column += length;
        }
    }
    return true;
}

}  // namespace wad
