// Run-length coding of PCX rows into a buffer, written to the file in one
// block together with the header, the marker byte and the palette.
#include "wadout/pcx_writer.h"

#include "common/little_endian.h"

namespace wad::wadout {

namespace {
constexpr std::uint8_t kRunFlag = 192;  // two top bits set: a count byte
constexpr std::size_t kShownCyanAt = 3 * BandedImage::kTransparent;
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

std::int32_t write_pcx(OutputFile& file, const BandedImage& image, const Palette& palette, bool keep_transparent) {
    const int width = image.width();
    const int height = image.height();
    std::vector<std::uint8_t> bytes;
    // At most two bytes per pixel, plus header, marker and palette.
    bytes.reserve(kPcxHeaderSize + 2 * static_cast<std::size_t>(width) * height + 1 + palette.size());
    const auto header = pcx_header(width, height);
    bytes.insert(bytes.end(), header.begin(), header.end());
    for (int row = 0; row < height; ++row) append_pcx_row(image.row(row), width, bytes);
    bytes.push_back(kPcxPaletteMarker);
    const std::size_t palette_at = bytes.size();
    bytes.insert(bytes.end(), palette.begin(), palette.end());
    if (!keep_transparent) {
        bytes[palette_at + kShownCyanAt] = 0;
        bytes[palette_at + kShownCyanAt + 1] = 255;
        bytes[palette_at + kShownCyanAt + 2] = 255;
    }
    file.write(bytes.data(), bytes.size());
    return static_cast<std::int32_t>(bytes.size());
}

}  // namespace wad::wadout
