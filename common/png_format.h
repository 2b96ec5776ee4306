// PNG images through libpng: the reader takes any PNG (indexed of any bit
// depth, grey, grey with alpha, RGB, RGBA, 16 bits per channel, interlaced)
// and gives either palette indices with the file's palette or RGBA pixels,
// with the picture offsets of a grAb chunk; the writer writes the 8-bit
// indexed images of the exporter. libpng's errors come out as a Failure
// whose message is the reason.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace wad {

// The grAb chunk: two big-endian signed 32-bit numbers, left then top.
struct PngOffsets {
    std::int32_t left = 0;
    std::int32_t top = 0;
    bool operator==(const PngOffsets&) const = default;
};

struct PngImage {
    int width = 0;
    int height = 0;
    // Indexed: one palette index per pixel. Otherwise four bytes per pixel:
    // red, green, blue, alpha. Rows from the top, each from the left.
    bool indexed = false;
    std::vector<std::uint8_t> pixels;
    // Indexed only: red, green, blue per palette entry, and one alpha per
    // entry (255 for the entries that no tRNS chunk names).
    std::vector<std::uint8_t> palette;
    std::vector<std::uint8_t> palette_alpha;
    std::optional<PngOffsets> offsets;
};

// The largest image the reader decodes; a larger one is refused before any
// pixel memory is taken.
struct PngSizeLimit {
    int width;
    int height;
};

// Decodes a whole PNG file. A damaged file, one larger than the limit, or
// an indexed pixel beyond its palette throws a Failure naming the reason.
PngImage read_png(std::span<const std::uint8_t> file, PngSizeLimit limit);

// Encodes an 8-bit indexed PNG: width x height indices (rows from the top),
// the 256 colours of palette (768 bytes: red, green, blue), a tRNS chunk
// that makes index 247 fully transparent, and a grAb chunk when offsets
// are given.
std::vector<std::uint8_t> write_png(int width, int height, std::span<const std::uint8_t> indices,
                                    std::span<const std::uint8_t> palette, std::optional<PngOffsets> offsets);

}  // namespace wad
