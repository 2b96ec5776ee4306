// The PNG converter: a PNG image becomes a picture when offsets are given
// (from the picture header file beside it, which wins) or the image holds a
// grAb chunk, else a 64 x 64 flat. Indexed images that show the palette of
// "wadout.pal" keep their indices; every other image is mapped by colour to
// that palette.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "common/doom_picture.h"
#include "rawgen/image_conversion.h"
#include "rawgen/run_palette.h"

namespace wad::rawgen {

// Refused with the reason when the file is no PNG image the game can take.
ImageConversion convert_png(std::span<const std::uint8_t> file, const std::optional<PictureOffsets>& from_header,
                            const FoundPalette& palette);

}  // namespace wad::rawgen
