// Picture header lookup, decoding and encoding of one PCX file.
#include "rawgen/pcx_import.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "common/colour_mapping.h"
#include "common/doom_picture.h"
#include "common/failure.h"
#include "common/pcx_format.h"
#include "rawgen/conversion_files.h"
#include "rawgen/padding.h"
#include "rawgen/pcx_colours.h"
#include "rawgen/picture_header_file.h"

namespace wad::rawgen {

namespace {

// The whole image file; PCX images are small, and the palette stands at the
// end of the file.
std::vector<std::uint8_t> read_whole(InputFile& file) {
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

bool import_pcx(const ConvertibleName& name, const DirectoryListing& listing, Console& console) {
    const std::optional<PictureOffsets> offsets = read_picture_header(name.base, listing);
    ConversionFiles files = open_conversion_files(name, console, "Can't convert.");

    BandedImage image;
    PcxIndices indices;
    std::string why;
    {
        PcxImage decoded;
        const std::vector<std::uint8_t> pcx = read_whole(files.input);
        if (!decode_pcx(pcx, offsets ? PcxLayout::Picture : PcxLayout::Flat, decoded, why) ||
            !pcx_palette_indices(decoded, indices, why)) {
            console.print("Can't convert PCX file. (%s)\n", why.c_str());
            return false;
        }
        image_from_indices(decoded.width, decoded.height, indices.pixels, offsets.has_value(), image);
    }
    const std::vector<std::uint8_t> data = offsets ? encode_picture(image, *offsets) : encode_flat(image);
    image.release();
    files.output.out().write(data.data(), data.size());
    const std::int64_t length = pad_to_four(files.output.out(), static_cast<std::int64_t>(data.size()));
    files.output.commit();
    console.print("%sWrote %ld bytes.\n", nearest_colour_note(indices.nearest_pixels).c_str(), static_cast<long>(length));
    return true;
}

}  // namespace wad::rawgen
