// The PCX writer: a BandedImage as a 256-colour run-length PCX image (version
// 5, one 8-bit plane), each row encoded by itself, then the byte 12 and the
// 768-byte palette. The converter reads these images back.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/banded_image.h"
#include "common/files.h"
#include "wadout/palette_file.h"

namespace wad::wadout {

inline constexpr int kPcxMaxRun = 63;
inline constexpr std::size_t kPcxHeaderSize = 128;
inline constexpr std::uint8_t kPcxPaletteMarker = 12;

// Appends one run of 0 to 63 equal bytes: nothing, the value alone (a single
// value below 192), or 192 + length and the value. Returns 0, 1 or 2.
int append_pcx_run(std::uint8_t value, int length, std::vector<std::uint8_t>& out);

// Appends the run-length code of count pixels; returns the bytes appended.
std::size_t append_pcx_row(const std::uint8_t* pixels, int count, std::vector<std::uint8_t>& out);

// The 128-byte header of an image of this size.
std::array<std::uint8_t, kPcxHeaderSize> pcx_header(int width, int height);

// Writes the whole image to a file standing at its start. Palette entry 247
// is shown as cyan unless keep_transparent (-t). Returns the bytes written.
std::int32_t write_pcx(OutputFile& file, const BandedImage& image, const Palette& palette, bool keep_transparent);

}  // namespace wad::wadout
