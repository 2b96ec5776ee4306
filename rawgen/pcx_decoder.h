// Decodes a 256-colour run-length PCX image, as the exporter writes it, into
// a BandedImage: a picture of up to 320 x 200 pixels, or a 64 x 64 flat whose
// pixels fill one running block.
#pragma once

#include "common/banded_image.h"
#include "common/files.h"

namespace wad::rawgen {

enum class PcxMode { Picture, Flat };

// True when the image was accepted and decoded whole; false when its header
// is refused or the file ends before the last row.
bool decode_pcx(InputFile& input, PcxMode mode, BandedImage& image);

}  // namespace wad::rawgen
