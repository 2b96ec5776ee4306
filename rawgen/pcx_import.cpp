// Picture header lookup, decoding and encoding of one PCX file.
#include "rawgen/pcx_import.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/doom_picture.h"
#include "common/failure.h"
#include "common/pcx_format.h"
#include "rawgen/conversion_files.h"
#include "rawgen/padding.h"
#include "rawgen/picture_header_file.h"

namespace wad::rawgen {

namespace {

// The whole image file; PCX images are small, and the palette stands at the
// end of the file.
std::vector<std::uint8_t> read_whole(InputFile& file) {
    std::vector<std::uint8_t> bytes;
    constexpr std::size_t kBlock = 1 << 16;
    for (;;) {
        const std::size_t had = bytes.size();
        bytes.resize(had + kBlock);
        const std::size_t got = file.read(bytes.data() + had, kBlock);
        bytes.resize(had + got);
        if (got == 0) return bytes;
    }
}

}  // namespace

bool import_pcx(const ConvertibleName& name, const DirectoryListing& listing, Console& console) {
    const std::optional<PictureOffsets> offsets = read_picture_header(name.base, listing);
    ConversionFiles files = open_conversion_files(name, console, "Can't convert.");

    BandedImage image;
    const std::vector<std::uint8_t> pcx = read_whole(files.input);
    if (!decode_pcx(pcx, offsets ? PcxLayout::Picture : PcxLayout::Flat, image)) {
        console.print("Can't convert PCX file.\n");
        return false;
    }
    const std::vector<std::uint8_t> data = offsets ? encode_picture(image, *offsets) : encode_flat(image);
    image.release();
    files.output.out().write(data.data(), data.size());
    const std::int64_t length = pad_to_four(files.output.out(), static_cast<std::int64_t>(data.size()));
    files.output.commit();
    console.print("Wrote %ld bytes.\n", static_cast<long>(length));
    return true;
}

}  // namespace wad::rawgen
