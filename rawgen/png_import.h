// The PNG converter: a PNG image becomes a picture when a picture header
// file stands beside it (its offsets win) or the image holds a grAb chunk,
// else a 64 x 64 flat; the data is written to base + ".DRI". Indexed images
// that show the palette of "wadout.pal" keep their indices; every other
// image is mapped by colour to that palette.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/console.h"
#include "common/doom_picture.h"
#include "common/files.h"
#include "rawgen/convertible_name.h"
#include "rawgen/image_conversion.h"
#include "rawgen/run_palette.h"

namespace wad::rawgen {

// True when the raw entry file was written; false when the image was refused
// ("Can't convert PNG file." and the reason). Failures that concern the
// file throw.
bool import_png(const ConvertibleName& name, const DirectoryListing& listing, RunPalette& palette, Console& console);

// Reads the PNG file from its current position, as many bytes as it holds.
std::vector<std::uint8_t> read_png_file(InputFile& file);

// The conversion itself, from bytes already read; a picture when offsets are
// given or the image holds a grAb chunk, else a flat. With a palette that has
// been read it touches no file.
ImageConversion convert_png(const std::vector<std::uint8_t>& file, const std::optional<PictureOffsets>& from_header,
                            RunPalette& palette);

}  // namespace wad::rawgen
