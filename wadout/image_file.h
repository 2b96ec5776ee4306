// The image file of an exported picture or flat: a PCX image, or with -p an
// indexed PNG image that makes index 247 transparent and keeps a picture's
// offsets in its grAb chunk. Either shows palette entry 247 as cyan unless
// -t is given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/banded_image.h"
#include "common/doom_picture.h"
#include "common/palette.h"
#include "wadout/export_settings.h"

namespace wad::wadout {

// base + ".PCX", or base + ".PNG" with -p.
std::string image_file_name(const ExportSettings& settings, const std::string& base);

// The whole image file; offsets are given for a picture, none for a flat.
std::vector<std::uint8_t> encode_image_file(const ExportSettings& settings, const BandedImage& image,
                                            const Palette& palette, std::optional<PictureOffsets> offsets);

}  // namespace wad::wadout
