// The PCX converter: a PCX image becomes a picture when a picture header file
// (base + ".DGH", any case of the extension) stands beside it, else a 64 x 64
// flat; the data is written to base + ".DRI".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/doom_picture.h"
#include "common/files.h"
#include "rawgen/pcx_colours.h"
#include "rawgen/run_palette.h"
#include "rawgen/convertible_name.h"
#include "rawgen/run_palette.h"

namespace wad::rawgen {

// True when the raw entry file was written; false when the image was refused
// ("Can't convert PCX file." and the reason). Failures that concern the
// file throw.
// The picture header file is looked up in the listing of the directory.
bool import_pcx(const ConvertibleName& name, const DirectoryListing& listing, RunPalette& palette, Console& console);

// What a PCX file's bytes become: the raw entry's data (not yet padded), or
// the cause of the refusal.
struct PcxConversion {
    bool converted = false;
    std::string why;
    std::vector<std::uint8_t> data;
    std::size_t nearest_pixels = 0;
};

// Reads the whole PCX file from its current position.
std::vector<std::uint8_t> read_pcx_file(InputFile& file);

// The conversion itself, from bytes already read; a picture when offsets are
// given, else a flat. With a palette that has been read it touches no file.
PcxConversion convert_pcx(const std::vector<std::uint8_t>& pcx, const std::optional<PictureOffsets>& offsets,
                          RunPalette& palette);

// The same run of the converter for a file whose picture header and bytes
// were read ahead (and found there) and converted: the messages, the raw
// entry file and the result are the same.
bool import_prepared_pcx(const ConvertibleName& name, Console& console, const PcxConversion& conversion);

}  // namespace wad::rawgen
