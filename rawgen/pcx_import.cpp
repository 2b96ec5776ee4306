// Picture header lookup, decoding and encoding of one PCX file.
#include "rawgen/pcx_import.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/ascii_case.h"
#include "common/failure.h"
#include "common/pcx_format.h"
#include "rawgen/conversion_files.h"
#include "rawgen/padding.h"
#include "rawgen/picture_encoder.h"
#include "rawgen/scan_data_string.h"

namespace wad::rawgen {

namespace {

constexpr std::size_t kHeaderLineChars = 99;

// The picture header file under any case of its extension, as the listing
// holds it: wadout writes ".dgh", and ".DGH" is the spelling of upper-case
// file names; those two are tried first, then the others in sorted order.
std::optional<InputFile> open_picture_header(const std::string& base, const DirectoryListing& listing) {
    const std::string prefix = base + ".";
    auto named = [&](const std::string& extension) {
        const std::string name = prefix + extension;
        const auto at = std::lower_bound(listing.begin(), listing.end(), platform::DirectoryEntry{name});
        return at != listing.end() && at->name == name && !at->is_directory;
    };
    for (const char* extension : {"DGH", "dgh"})
        if (named(extension)) return InputFile::open(prefix + extension);
    for (auto at = std::lower_bound(listing.begin(), listing.end(), platform::DirectoryEntry{prefix});
         at != listing.end() && at->name.compare(0, prefix.size(), prefix) == 0; ++at) {
        if (!at->is_directory && equal_ignoring_ascii_case(at->name.substr(prefix.size()), "dgh"))
            return InputFile::open(at->name);
    }
    return std::nullopt;
}

// The offsets from the picture header file's first line, or nothing when
// there is no such file (flat mode). An empty file is scanned as an empty
// line and so fails with the scanning error, naming the file.
std::optional<PictureOffsets> read_picture_header(const std::string& base, const DirectoryListing& listing) {
    auto file = open_picture_header(base, listing);
    if (!file) return std::nullopt;
    std::string line;
    file->read_line(kHeaderLineChars, line);
    const auto fields = scan_data_string(line, "dddd");
    if (!fields) throw Failure(scanning_error_message(file->path(), 1, line));
    return PictureOffsets{(*fields)[2].number, (*fields)[3].number};
}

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
