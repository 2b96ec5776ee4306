// The tests' own decoding of the formats the programs write and read back:
// DOOM pictures (posts) and 256-colour run-length PCX images, and the palette
// as exported images show it. Independent of the programs' code, so a shared
// mistake cannot hide.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct DecodedImage {
    int width = 0;
    int height = 0;
    int left = 0;  // pictures only
    int top = 0;
    std::vector<int> pixels;  // row by row; -1 where a picture is transparent
    std::string palette;      // PCX only: 768 bytes

    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A DOOM picture; nothing when a column offset or post lies outside the data.
std::optional<DecodedImage> decode_doom_picture(const std::string& bytes);

// A PCX image as the exporter writes it; nothing when it is not one.
std::optional<DecodedImage> decode_pcx(const std::string& bytes);

// A palette's first 768 bytes as an exported image shows them: entry 247
// cyan unless kept (-t).
std::string shown_palette(const std::string& palette, bool keep_transparent);
