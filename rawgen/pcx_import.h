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
#include "rawgen/convertible_name.h"
#include "rawgen/image_conversion.h"
#include "rawgen/run_palette.h"

namespace wad::rawgen {

// True when the raw entry file was written; false when the image was refused
// ("Can't convert PCX file." and the reason). Failures that concern the
// file throw.
// The picture header file is looked up in the listing of the directory.
bool import_pcx(const ConvertibleName& name, const DirectoryListing& listing, RunPalette& palette, Console& console);

// Reads the whole PCX file from its current position.
std::vector<std::uint8_t> read_pcx_file(InputFile& file);

// The conversion itself, from bytes already read; a picture when offsets are
// given, else a flat. With a palette that has been read it touches no file.
ImageConversion convert_pcx(const std::vector<std::uint8_t>& pcx, const std::optional<PictureOffsets>& offsets,
                            RunPalette& palette);

}  // namespace wad::rawgen
