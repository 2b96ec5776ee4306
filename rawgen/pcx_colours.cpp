// The choice between keeping a PCX image's indices and mapping its colours,
// and the palette file read for it.
#include "rawgen/pcx_colours.h"

#include <optional>

#include "common/colour_mapping.h"
#include "common/palette.h"
#include "common/refusal_cause.h"

namespace wad::rawgen {

bool pcx_palette_indices(PcxImage& image, const FoundPalette& run_palette, PcxIndices& indices, std::string& why) {
    const bool own_indices = image.channels == 1 && image.bits_per_index == 8;
    // Indices without a palette of their own can only be taken as they stand.
    if (own_indices && image.palette.empty()) {
        // Returns before the palette file is read, so a missing or short one cannot refuse an
        // image that has no palette.
        indices.pixels = std::move(image.pixels);
        return true;
    }
    Palette target{};
    // Every case but Read returns, so the code after the switch can rely on a filled target.
    switch (run_palette.read(target)) {
    case PaletteRead::Read:
        break;
    case PaletteRead::Short:
        // A short file refuses even an 8-bit image that could have kept its indices had the file
        // been missing.
        return refused(why, std::string(kPaletteFileName) + " holds fewer than 768 bytes");
    case PaletteRead::Missing:
        if (!own_indices) {
            // With 4 bits per index, 1 << 4 makes this "16 colours".
            const std::string what = image.channels == 1
                                         ? std::to_string(std::size_t{1} << image.bits_per_index) + " colours"
                                         : std::string("true colour");
            return refused(why, what + " without " + kPaletteFileName);
        }
        if (const auto cyan = cyan_elsewhere(image.palette))
            return refused(why, "cyan at index " + std::to_string(*cyan) + ", not 247, without " + kPaletteFileName);
        indices.pixels = std::move(image.pixels);
        return true;
    }
    // Comes before mapping because a colour alone cannot tell apart two indices that share it.
    if (own_indices && shows_palette(image.palette, target)) {
        indices.pixels = std::move(image.pixels);
        return true;
    }
    MappedPixels mapped = image.channels == 1 ? map_indexed({image.pixels, image.palette, {}}, target)
                                              : map_colours({image.pixels, image.channels}, target);
    indices.pixels = std::move(mapped.indices);
    // Set only here; where indices are kept, the count is left as the caller passed it.
    indices.nearest_pixels = mapped.nearest_pixels;
    return true;
}

}  // namespace wad::rawgen
