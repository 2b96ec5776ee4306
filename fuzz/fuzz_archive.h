// Fixtures of the fuzz targets: the archive around the fuzz data is made by
// archive_image (common/); this adds the palette file that -c needs.
#pragma once

#include <string>

#include "archive_image.h"

// A 768-byte palette file.
std::string sample_palette();
