// Decoding one PCX file, taking its pixels to palette indices and encoding
// the entry.
#include "rawgen/pcx_conversion.h"

#include <utility>

#include "common/pcx_format.h"
#include "rawgen/pcx_colours.h"

namespace wad::rawgen {

ImageConversion convert_pcx(std::span<const std::uint8_t> pcx, const std::optional<PictureOffsets>& offsets,
                            const FoundPalette& palette) {
    ImageConversion result;
    PcxImage decoded;
    PcxIndices indices;
    if (!decode_pcx(pcx, offsets ? PcxLayout::Picture : PcxLayout::Flat, decoded, result.why) ||
        !pcx_palette_indices(decoded, palette, indices, result.why))
        return result;
    // A flat's data is its 64 rows of indices as they stand.
    result.data = offsets ? encode_picture(indices.pixels, decoded.width, decoded.height, *offsets)
                          : std::move(indices.pixels);
    result.nearest_pixels = indices.nearest_pixels;
    result.converted = true;
    return result;
}

}  // namespace wad::rawgen
