// Fixtures of the fuzz targets: the archive around the fuzz data is made by
// archive_image (tools/); this adds the palette file that -c needs.
#pragma once

#include <string>

#include "tools/archive_image.h"

using namespace wad;
using wad::tools::archive_image;

// A 768-byte palette file.
std::string sample_palette();
