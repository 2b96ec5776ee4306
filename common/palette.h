// A palette of 256 colours as red, green, blue bytes, entry 0 first: the
// layout of the game's PLAYPAL entry, of the palette file "wadout.pal" and of
// a PCX image's 256-colour palette.
#pragma once

#include <array>
#include <cstdint>

namespace wad {

using Palette = std::array<std::uint8_t, 768>;

inline constexpr const char* kPaletteFileName = "wadout.pal";

// The palette index that stands for transparency: the pixels a picture does
// not cover. Exported images show it as cyan unless -t is given.
inline constexpr std::uint8_t kTransparentIndex = 247;

// Paints the transparent entry of a palette cyan (0, 255, 255), as exported
// images show it unless -t is given.
inline void show_transparent_as_cyan(std::uint8_t* colours) {
    colours[3 * kTransparentIndex] = 0;
    colours[3 * kTransparentIndex + 1] = 255;
    colours[3 * kTransparentIndex + 2] = 255;
}

}  // namespace wad
