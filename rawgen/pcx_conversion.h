// The PCX converter: a PCX image becomes a picture when its offsets are
// given (from the picture header file beside it), else a 64 x 64 flat.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "common/doom_picture.h"
#include "rawgen/image_conversion.h"
#include "rawgen/run_palette.h"

namespace wad::rawgen {

// A picture when offsets are given, else a flat; refused with the reason
// when the file is no PCX image of that layout or its colours cannot be
// taken to the palette.
ImageConversion convert_pcx(std::span<const std::uint8_t> pcx, const std::optional<PictureOffsets>& offsets,
                            const FoundPalette& palette);

}  // namespace wad::rawgen
