// Picture header lookup, decoding and encoding of one PCX file.
#include "pcx_import.h"

#include <optional>
#include <string>

#include "block_reader.h"
#include "conversion_files.h"
#include "failure.h"
#include "padding.h"
#include "pcx_decoder.h"
#include "picture_encoder.h"
#include "scan_data_string.h"

namespace {

constexpr std::size_t kHeaderLineChars = 99;

// The picture header file under any case of its extension: the exporter
// writes ".dgh", a DOS user ".DGH"; those two are tried first.
std::optional<InputFile> open_picture_header(const std::string& base) {
    static constexpr const char* kFirst[] = {"DGH", "dgh"};
    for (const char* extension : kFirst)
        if (auto file = InputFile::open(base + "." + extension)) return file;
    for (int mask = 0; mask < 8; ++mask) {
        std::string extension = "dgh";
        for (int i = 0; i < 3; ++i)
            if (mask & (1 << i)) extension[i] = static_cast<char>(extension[i] - 'a' + 'A');
        if (extension == "DGH" || extension == "dgh") continue;
        if (auto file = InputFile::open(base + "." + extension)) return file;
    }
    return std::nullopt;
}

// The offsets from the picture header file's first line, or nothing when
// there is no such file (flat mode). An empty file is scanned as an empty
// line and so ends with the scanning error.
std::optional<PictureOffsets> read_picture_header(const std::string& base) {
    auto file = open_picture_header(base);
    if (!file) return std::nullopt;
    BlockReader reader(*file);
    const std::string line = reader.line_piece(kHeaderLineChars).value_or(std::string());
    const auto fields = scan_data_string(line, "dddd");
    return PictureOffsets{fields[2].number, fields[3].number};
}

}  // namespace

bool import_pcx(const ConvertibleName& name, Console& console) {
    const std::optional<PictureOffsets> offsets = read_picture_header(name.base);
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
