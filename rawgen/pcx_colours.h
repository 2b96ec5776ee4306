// Turns a decoded PCX image into the game's palette indices. An image of
// 8-bit indices whose palette is the one the exporter writes (or that has no
// palette) keeps its indices; any other image is mapped by colour to the
// palette file "wadout.pal" of the current directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/pcx_format.h"
#include "rawgen/run_palette.h"

namespace wad::rawgen {

struct PcxIndices {
    std::vector<std::uint8_t> pixels;  // one index per pixel, rows top first
    std::size_t nearest_pixels = 0;    // pixels that took a nearest colour
};

// The image's pixels as palette indices. Without "wadout.pal", an 8-bit
// image keeps its indices unless its palette holds cyan at an index other
// than 247 while 247 is no cyan (its transparency would be lost), and an
// image of colours or of 16 colours or fewer cannot be mapped; both are
// refused. On refusal returns false and sets why to the cause. Indices kept
// as they stand are moved out of the image.
bool pcx_palette_indices(PcxImage& image, const FoundPalette& run_palette, PcxIndices& indices, std::string& why);

}  // namespace wad::rawgen
