// Colour lookup in the game's palette with a cache per colour, and the
// mapping of indexed and true-colour pixels through it.
#include "common/colour_mapping.h"

#include <array>
#include <limits>

#include "common/failure.h"

namespace wad {

namespace {

constexpr std::uint32_t kCyan = 0x00FFFF;

// Red ends up in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so one integer comparison
// tests a whole colour and the value can serve as the cache key.
std::uint32_t packed(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return (static_cast<std::uint32_t>(red) << 16) | (static_cast<std::uint32_t>(green) << 8) | blue;
}

// The palette must hold at least 3 * index + 3 bytes; callers check the index against the colour
// count or the size first.
std::uint32_t entry(std::span<const std::uint8_t> palette, std::size_t index) {
    return packed(palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]);
}

int component(std::uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

}  // namespace

ColourMapper::ColourMapper(const Palette& target) : target_(target) { found_.reserve(512); }

// Exact, nearest and transparent answers are all cached, so a repeated colour costs one hash
// lookup instead of a pass over 256 entries.
ColourMapper::Found ColourMapper::find(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const std::uint32_t colour = packed(red, green, blue);
    const auto at = found_.find(colour);
    if (at != found_.end()) return at->second;
    const Found found = search(colour);
    found_.emplace(colour, found);
    return found;
}

ColourMapper::Found ColourMapper::search(std::uint32_t colour) const {
    // Cyan is settled before the scan, so a palette entry that happens to hold cyan is never
    // returned for it.
    if (colour == kCyan) return {kTransparent, false};
    int best = -1;
    long best_distance = std::numeric_limits<long>::max();
    for (int i = 0; i < 256; ++i) {
        if (i == kTransparent) continue;
        const std::uint32_t held = entry(target_, static_cast<std::size_t>(i));
        if (held == colour) return {static_cast<std::uint8_t>(i), false};
        // The differences are squared per channel: (10, 0, 0) against a held (12, 0, 1) gives 4 +
        // 0 + 1 = 5. The largest possible sum, 3 * 255 * 255 = 195075, fits a long easily.
        long distance = 0;
        for (int shift : {16, 8, 0}) {
            const long d = component(held, shift) - component(colour, shift);
            distance += d * d;
        }
        // The strict comparison keeps the earlier index when two entries are equally far away.
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return {static_cast<std::uint8_t>(best), true};
}

MappedPixels map_indexed(const IndexedPixels& image, const Palette& target) {
    ColourMapper mapper(target);
    const std::size_t colours = image.palette.size() / 3;
    // The table has a slot for each value a byte can take, so the pixel loop needs no range check
    // even when the image's palette is shorter than 256 colours.
    std::array<ColourMapper::Found, 256> by_index{};
    for (std::size_t i = 0; i < by_index.size(); ++i) {
        // Alpha is tested before the colour, so a see-through entry becomes transparent whatever
        // it holds and never counts as a nearest match.
        const bool clear = i < image.alpha.size() && image.alpha[i] < ColourMapper::kOpaqueAlpha;
        if (clear) {
            by_index[i] = {ColourMapper::kTransparent, false};
        } else {
            const std::uint32_t colour = i < colours ? entry(image.palette, i) : 0;
            by_index[i] = mapper.find(static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                                      static_cast<std::uint8_t>(colour));
        }
    }
    MappedPixels mapped;
    mapped.indices.resize(image.indices.size());
    for (std::size_t p = 0; p < image.indices.size(); ++p) {
        const ColourMapper::Found found = by_index[image.indices[p]];
        mapped.indices[p] = found.index;
        // Counts pixels, not palette entries: one inexact entry used by three pixels adds 3, and
        // an unused one adds nothing.
        mapped.nearest_pixels += found.nearest ? 1 : 0;
    }
    return mapped;
}

MappedPixels map_colours(const ColourPixels& image, const Palette& target) {
    ColourMapper mapper(target);
    const auto step = static_cast<std::size_t>(image.channels);
    MappedPixels mapped;
    // The division drops an incomplete pixel at the end: 10 bytes at 3 channels give 3 pixels.
    mapped.indices.resize(image.pixels.size() / step);
    for (std::size_t p = 0; p < mapped.indices.size(); ++p) {
        const std::uint8_t* pixel = image.pixels.data() + p * step;
        // An alpha of 127 makes the pixel transparent, while 128 leaves it opaque; the colour of a
        // transparent pixel is not looked up.
        if (step == 4 && pixel[3] < ColourMapper::kOpaqueAlpha) {
            mapped.indices[p] = ColourMapper::kTransparent;
            continue;
        }
        const ColourMapper::Found found = mapper.find(pixel[0], pixel[1], pixel[2]);
        mapped.indices[p] = found.index;
        mapped.nearest_pixels += found.nearest ? 1 : 0;
    }
    return mapped;
}

bool shows_palette(std::span<const std::uint8_t> own, const Palette& target) {
    // The size must match before the loop, which reads 256 entries of both palettes without
    // further checks.
    if (own.size() != target.size()) return false;
    for (std::size_t i = 0; i < 256; ++i) {
        const std::uint32_t colour = entry(own, i);
        if (colour == entry(target, i)) continue;
        if (i == ColourMapper::kTransparent && colour == kCyan) continue;
        return false;
    }
    return true;
}

std::optional<int> cyan_elsewhere(std::span<const std::uint8_t> own) {
    const std::size_t colours = own.size() / 3;
    // Cyan at the transparent index settles the matter, even if other entries hold cyan too. With
    // a palette too short to reach that index, such as 16 colours, the test is skipped and the
    // entries present are searched.
    if (ColourMapper::kTransparent < colours && entry(own, ColourMapper::kTransparent) == kCyan) return std::nullopt;
    for (std::size_t i = 0; i < colours; ++i)
        if (i != ColourMapper::kTransparent && entry(own, i) == kCyan) return static_cast<int>(i);
    return std::nullopt;
}

// The trailing space separates the note from whatever is printed after it on the same line.
std::string nearest_colour_note(std::size_t nearest_pixels) {
    if (nearest_pixels == 0) return std::string();
    return format_text("%zu pixel%s took a nearest colour. ", nearest_pixels, nearest_pixels == 1 ? "" : "s");
}

}  // namespace wad
