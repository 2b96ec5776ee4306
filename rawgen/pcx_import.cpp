// Picture header lookup, decoding and encoding of one PCX file.
#include "rawgen/pcx_import.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "common/doom_picture.h"
#include "common/failure.h"
#include "common/pcx_format.h"
#include "rawgen/conversion_files.h"
#include "rawgen/pcx_colours.h"
#include "rawgen/picture_header_file.h"

namespace wad::rawgen {

// The whole image file; PCX images are small, and the palette stands at the
// end of the file.
std::vector<std::uint8_t> read_pcx_file(InputFile& file) {
    // One read of the size the file has, then blocks for whatever follows.
    const std::int64_t size = file.size();
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    bytes.resize(file.read(bytes.data(), bytes.size()));
    // Whatever follows goes through a block of its own, so no room is
    // zeroed for the read that finds the end.
    constexpr std::size_t kBlock = 1 << 16;
    const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(kBlock);
    for (;;) {
        const std::size_t got = file.read(block.get(), kBlock);
        if (got == 0) return bytes;
        bytes.insert(bytes.end(), block.get(), block.get() + got);
    }
}

ImageConversion convert_pcx(const std::vector<std::uint8_t>& pcx, const std::optional<PictureOffsets>& offsets,
                            RunPalette& palette) {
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

bool import_pcx(const ConvertibleName& name, const DirectoryListing& listing, RunPalette& palette, Console& console) {
    const std::optional<PictureOffsets> offsets = read_picture_header(name.base, listing);
    ConversionFiles files = open_conversion_files(name, console, "Can't convert.");
    const ImageConversion result = convert_pcx(read_pcx_file(files.input), offsets, palette);
    return finish_image_conversion(name, result, files.output, console);
}

}  // namespace wad::rawgen
