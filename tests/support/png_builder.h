// The tests' own PNG encoder: any colour type and bit depth, plain or
// interlaced, with chunks of a test's choosing, stored without compression.
// Independent of libpng, so files that the programs read can be made exactly,
// damaged ones included.
#pragma once

#include <string>
#include <vector>

struct PngChunkBytes {
    std::string type;  // four letters
    std::string data;
};

struct PngSpec {
    int width = 0;
    int height = 0;
    int bit_depth = 8;
    int colour_type = 3;  // 0 grey, 2 RGB, 3 indexed, 4 grey + alpha, 6 RGBA
    bool interlaced = false;
    // Channel values of every pixel, row by row, each of bit_depth bits.
    std::vector<unsigned> samples;
    std::vector<PngChunkBytes> before_image;  // after IHDR, before IDAT (PLTE, tRNS, grAb, ...)
    std::vector<PngChunkBytes> after_image;   // after IDAT, before IEND
};

// Channels per pixel of a colour type.
int png_channels(int colour_type);

// The whole file: signature, IHDR, the chunks before, one IDAT, the chunks
// after, IEND.
std::string build_png(const PngSpec& spec);

// One chunk with its length and CRC.
std::string png_chunk(const std::string& type, const std::string& data);

// Big-endian 32-bit number, as PNG stores them.
std::string u32be(unsigned long value);
