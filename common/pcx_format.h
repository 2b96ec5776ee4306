// The PCX image format in both directions. The exporter writes a BandedImage
// as a 256-colour run-length PCX image (version 5, one 8-bit plane, each row
// encoded by itself, then the byte 12 and the 768-byte palette); the
// converter decodes them, and the PCX images of other programs, back into
// palette indices or colours.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/banded_image.h"
#include "common/palette.h"

namespace wad {

inline constexpr int kPcxMaxRun = 63;
inline constexpr std::size_t kPcxHeaderSize = 128;
inline constexpr std::uint8_t kPcxPaletteMarker = 12;

// The 128-byte header of an image of this size, as the exporter writes it:
// bytes per line equal to the width, resolution fields holding the size.
std::array<std::uint8_t, kPcxHeaderSize> pcx_header(int width, int height);

// The whole file of an image: header, rows, marker and palette. Palette
// entry 247 is shown as cyan unless keep_transparent (-t).
std::vector<std::uint8_t> encode_pcx(const BandedImage& image, const Palette& palette, bool keep_transparent);

// How decoded lines are stored. Picture: each line starts afresh, the
// surplus of a run past the line's end is lost. Flat: the lines follow one
// another in one running sequence that a run past a line's end goes on
// filling.
enum class PcxLayout { Picture, Flat };

// A decoded image: palette indices (channels 1) or red, green, blue
// (channels 3) and alpha (channels 4) bytes per pixel, rows top first.
struct PcxImage {
    int width = 0;
    int height = 0;
    int channels = 1;
    std::vector<std::uint8_t> pixels;
    // Indices only: the file's own colours, 3 bytes each, that the indices
    // point into. 256 entries from the palette after the rows of an 8-bit
    // image (empty when the file has none); for 1, 2 or 4 bits per pixel the
    // 2, 4, 8 or 16 entries of the header's palette, or of a 256-colour
    // palette after the rows when the file has one.
    std::vector<std::uint8_t> palette;
    int bits_per_index = 8;  // indices only: 8, or 1 to 4 for images of 16 colours or fewer
};

// Decodes a whole PCX file. Accepted: maker mark 10, versions 0 to 5 (the
// header's colours of versions 0 and 3 are the standard EGA ones), encoding 1
// (run-length) or 0 (none); one plane of 8 bits (indices), three or four
// planes of 8 bits (red, green, blue and alpha), or 1, 2 or 4 bits per pixel
// in one plane or in planes of up to 4 bits in all (16 colours); at least
// 1 x 1 and at most 320 x 200 pixels, a flat exactly 64 x 64; bytes per line
// at least what the width needs. Each line is planes x bytes-per-line bytes,
// of which the first width pixels are kept. On refusal returns false and
// sets why to the cause in a few words ("3 colour planes of 4 bits"); the
// checks run in this order. The palette type field is not consulted.
bool decode_pcx(std::span<const std::uint8_t> file, PcxLayout layout, PcxImage& image, std::string& why);

// The same checks of the 128-byte header alone, so that a file can be
// refused before the rest of it is read.
bool pcx_header_accepted(std::span<const std::uint8_t> header, PcxLayout layout, std::string& why);

// The most bytes a PCX image that decode_pcx accepts can need to hold its
// pixels: 320 x 200 at four planes, every byte a run of one, with the
// header and palette, and as much again for what editors put after it.
inline constexpr std::int64_t kPcxLargestFile = 2 * (kPcxHeaderSize + 2 * 4 * 320 * 200 + 1 + 768);

}  // namespace wad
