// The choice between keeping a PCX image's indices and mapping its colours,
// and the palette file read for it.
#include "rawgen/pcx_colours.h"

#include <optional>

#include "common/colour_mapping.h"
#include "common/files.h"
#include "common/palette.h"

namespace wad::rawgen {

namespace {

bool refused(std::string& why, std::string cause) {
    why = std::move(cause);
    return false;
}

bool keeps_own_indices(const PcxImage& image) {
    return image.channels == 1 && image.bits_per_index == 8 && image.palette.empty();
}

}  // namespace

// The palette file of the current directory.
PaletteRead read_palette_file() {
    PaletteRead read;
    auto file = InputFile::open(kPaletteFileName);
    if (!file) return read;
    read.state = file->read(read.palette.data(), read.palette.size()) == read.palette.size()
                     ? PaletteRead::State::Read
                     : PaletteRead::State::Short;
    return read;
}

// Read afresh for every image that needs it.
bool pcx_palette_indices(const PcxImage& image, PcxIndices& indices, std::string& why) {
    if (keeps_own_indices(image)) return pcx_palette_indices(image, PaletteRead{}, indices, why);
    return pcx_palette_indices(image, read_palette_file(), indices, why);
}

bool pcx_palette_indices(const PcxImage& image, const PaletteRead& palette_file, PcxIndices& indices,
                         std::string& why) {
    const bool own_indices = image.channels == 1 && image.bits_per_index == 8;
    // Indices without a palette of their own can only be taken as they stand.
    if (keeps_own_indices(image)) {
        indices.pixels = image.pixels;
        return true;
    }
    const Palette& target = palette_file.palette;
    switch (palette_file.state) {
    case PaletteRead::State::Read:
        break;
    case PaletteRead::State::Short:
        return refused(why, std::string(kPaletteFileName) + " holds fewer than 768 bytes");
    case PaletteRead::State::Missing:
        if (!own_indices) {
            const std::string what = image.channels == 1
                                         ? std::to_string(std::size_t{1} << image.bits_per_index) + " colours"
                                         : std::string("true colour");
            return refused(why, what + " without " + kPaletteFileName);
        }
        if (const auto cyan = cyan_elsewhere(image.palette))
            return refused(why, "cyan at index " + std::to_string(*cyan) + ", not 247, without " + kPaletteFileName);
        indices.pixels = image.pixels;
        return true;
    }
    if (own_indices && shows_palette(image.palette, target)) {
        indices.pixels = image.pixels;
        return true;
    }
    MappedPixels mapped = image.channels == 1 ? map_indexed({image.pixels, image.palette, {}}, target)
                                              : map_colours({image.pixels, image.channels}, target);
    indices.pixels = std::move(mapped.indices);
    indices.nearest_pixels = mapped.nearest_pixels;
    return true;
}

}  // namespace wad::rawgen
