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

namespace {

// The indices, rows top first, as a picture's bands or a flat's block.
void image_from_indices(int width, int height, const std::vector<std::uint8_t>& pixels, bool picture,
                        BandedImage& image) {
    if (picture)
        image.set_up_unfilled(width, height);
    else
        image.set_up_flat();
    const auto row_size = static_cast<std::size_t>(width);
    for (int row = 0; row < height; ++row)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(row * row_size), row_size, image.row(row));
}

}  // namespace

ImageConversion convert_pcx(const std::vector<std::uint8_t>& pcx, const std::optional<PictureOffsets>& offsets,
                            RunPalette& palette) {
    ImageConversion result;
    BandedImage image;
    PcxIndices indices;
    {
        PcxImage decoded;
        if (!decode_pcx(pcx, offsets ? PcxLayout::Picture : PcxLayout::Flat, decoded, result.why) ||
            !pcx_palette_indices(decoded, palette, indices, result.why))
            return result;
        image_from_indices(decoded.width, decoded.height, indices.pixels, offsets.has_value(), image);
    }
    result.data = offsets ? encode_picture(image, *offsets) : encode_flat(image);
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
