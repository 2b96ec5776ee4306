// Fixtures of the fuzz targets: the archive around the fuzz data is made by
// archive_image (common/); this adds the palette file that -c needs.
#pragma once

#include <string>

#include "common/archive_image.h"

using namespace wad;

// A 768-byte palette file.
std::string sample_palette();
