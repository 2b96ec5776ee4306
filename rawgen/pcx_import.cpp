// Picture header lookup, decoding and encoding of one PCX file.
#include "rawgen/pcx_import.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "common/doom_picture.h"
#include "common/failure.h"
#include "rawgen/block_reader.h"
#include "rawgen/conversion_files.h"
#include "rawgen/padding.h"
#include "rawgen/pcx_decoder.h"
#include "rawgen/scan_data_string.h"

namespace wad::rawgen {

namespace {

constexpr std::size_t kHeaderLineChars = 99;

// The picture header file under any case of its extension, as the listing
// holds it: the exporter writes ".dgh", a DOS user ".DGH"; those two are
// tried first, then the other spellings in sorted order.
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
        const std::string extension = at->name.substr(prefix.size());
        auto lower = [&](std::size_t i) { return std::tolower(static_cast<unsigned char>(extension[i])); };
        if (extension.size() == 3 && !at->is_directory && lower(0) == 'd' && lower(1) == 'g' && lower(2) == 'h')
            return InputFile::open(at->name);
    }
    return std::nullopt;
}

// The offsets from the picture header file's first line, or nothing when
// there is no such file (flat mode). An empty file is scanned as an empty
// line and so ends with the scanning error.
std::optional<PictureOffsets> read_picture_header(const std::string& base, const DirectoryListing& listing) {
    auto file = open_picture_header(base, listing);
    if (!file) return std::nullopt;
    BlockReader reader(*file);
    const std::string line = reader.line_piece(kHeaderLineChars).value_or(std::string());
    const auto fields = scan_data_string(line, "dddd");
    return PictureOffsets{fields[2].number, fields[3].number};
}

}  // namespace

bool import_pcx(const ConvertibleName& name, const DirectoryListing& listing, Console& console) {
    const std::optional<PictureOffsets> offsets = read_picture_header(name.base, listing);
    ConversionFiles files = open_conversion_files(name, console, "Can't convert.");

    BandedImage image;
    BlockReader reader(files.input);
    if (!decode_pcx(reader, offsets ? PcxMode::Picture : PcxMode::Flat, image)) {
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
