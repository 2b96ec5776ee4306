// The PCX image format in both directions. The exporter writes a BandedImage
// as a 256-colour run-length PCX image (version 5, one 8-bit plane, each row
// encoded by itself, then the byte 12 and the 768-byte palette); the
// converter decodes such images back into palette indices.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "common/banded_image.h"
#include "common/palette.h"

namespace wad {

inline constexpr int kPcxMaxRun = 63;
inline constexpr std::size_t kPcxHeaderSize = 128;
inline constexpr std::uint8_t kPcxPaletteMarker = 12;

// Appends one run of 0 to 63 equal bytes: nothing, the value alone (a single
// value below 192), or 192 + length and the value. Returns 0, 1 or 2.
int append_pcx_run(std::uint8_t value, int length, std::vector<std::uint8_t>& out);

// Appends the run-length code of count pixels, runs of at most 63 that never
// reach past the last pixel; returns the bytes appended.
std::size_t append_pcx_row(const std::uint8_t* pixels, int count, std::vector<std::uint8_t>& out);

// The 128-byte header of an image of this size, as the exporter writes it:
// bytes per line equal to the width, resolution fields holding the size.
std::array<std::uint8_t, kPcxHeaderSize> pcx_header(int width, int height);

// The whole file of an image: header, rows, marker and palette. Palette
// entry 247 is shown as cyan unless keep_transparent (-t).
std::vector<std::uint8_t> encode_pcx(const BandedImage& image, const Palette& palette, bool keep_transparent);

// How decoded pixels are stored. Picture: each row starts afresh at its
// first column, the surplus of a run past the row's end is lost. Flat: one
// running 64 x 64 block that a run past a row's end goes on filling.
enum class PcxLayout { Picture, Flat };

// Decodes a whole PCX file into image (set up for its size). True when the
// header is accepted (maker mark 10, version 5, encoding 1, 8 bits per pixel,
// at most 320 x 200 and at least 1 x 1, one plane, palette type 1; a flat
// exactly 64 x 64) and every row is there; false otherwise. Whatever follows
// the last row is not read.
bool decode_pcx(std::span<const std::uint8_t> file, PcxLayout layout, BandedImage& image);

}  // namespace wad
