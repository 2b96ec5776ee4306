// Maps the pixels of an image made by another program to the indices of the
// game's palette (the palette file "wadout.pal"). An image comes either as
// indices into its own palette (with an optional alpha per palette entry) or
// as red, green, blue (and alpha) pixels. The result holds one index per
// pixel: 247 (the transparent index) for cyan and for alpha below 128, the
// palette's own index for a colour it holds, else the nearest colour it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/palette.h"

namespace wad {

// Indices into the image's own palette of palette.size() / 3 colours (red,
// green, blue bytes). alpha holds one value per palette entry; entries past
// its end (all, when it is empty) are opaque. An index past the palette's
// end is taken as black.
struct IndexedPixels {
    std::span<const std::uint8_t> indices;
    std::span<const std::uint8_t> palette;
    std::span<const std::uint8_t> alpha;
};

// Pixels of 3 bytes (red, green, blue) or 4 (red, green, blue, alpha).
struct ColourPixels {
    std::span<const std::uint8_t> pixels;
    int channels = 3;
};

struct MappedPixels {
    std::vector<std::uint8_t> indices;  // one per pixel, in the input's order
    std::size_t nearest_pixels = 0;     // pixels whose colour the palette does not hold
};

// Finds the palette index of a colour. Cyan (0, 255, 255) is the transparent
// index 247; any other colour takes the lowest index other than 247 that
// holds it, or failing that the index other than 247 at the least squared
// distance in red, green and blue (the lowest of equals). 247 itself is never
// chosen for an opaque colour, since it stands for transparency. Each colour
// is searched once; the answer is kept for the next pixel of that colour.
class ColourMapper {
public:
    static constexpr std::uint8_t kTransparent = kTransparentIndex;
    static constexpr std::uint8_t kOpaqueAlpha = 128;  // alpha below this is transparent

    explicit ColourMapper(const Palette& target);

    struct Found {
        std::uint8_t index;
        bool nearest;  // the palette does not hold the colour itself
    };
    Found find(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

private:
    Found search(std::uint32_t colour) const;

    Palette target_;
    std::unordered_map<std::uint32_t, Found> found_;
};

// The image's pixels as palette indices, each palette entry searched once.
MappedPixels map_indexed(const IndexedPixels& image, const Palette& target);

// The image's pixels as palette indices, each distinct colour searched once.
MappedPixels map_colours(const ColourPixels& image, const Palette& target);

// True when an image's own palette (768 bytes) is the one the exporter
// writes from target: every entry equal, except that entry 247 may be cyan
// (how the exporter shows transparency). Its indices are then kept as they
// stand.
bool shows_palette(std::span<const std::uint8_t> own, const Palette& target);

// An entry other than 247 of a 768-byte palette that holds cyan while entry
// 247 does not: the image shows transparency at that index, and keeping its
// indices would lose it. Nothing when there is no such entry.
std::optional<int> cyan_elsewhere(std::span<const std::uint8_t> own);

// The words the "Converting" line adds when pixels took a nearest colour,
// such as "12 pixels took a nearest colour. "; empty for none.
std::string nearest_colour_note(std::size_t nearest_pixels);

}  // namespace wad
