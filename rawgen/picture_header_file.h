// The picture header file beside an image (base + ".DGH", any case of the
// extension): its first line gives the picture's offsets. The PCX and PNG
// converters both look for it.
#pragma once

#include <optional>
#include <string>

#include "common/doom_picture.h"
#include "rawgen/convertible_name.h"

namespace wad::rawgen {

// The offsets from the picture header file's first line, or nothing when
// there is no such file. A line that does not scan fails with the scanning
// error, naming the file and its line 1.
std::optional<PictureOffsets> read_picture_header(const std::string& base, const DirectoryListing& listing);

// The offsets from the first line of the file of that name, or nothing when
// it cannot be opened (for a caller that knows the name without a listing).
std::optional<PictureOffsets> read_picture_header_file(const std::string& name);

}  // namespace wad::rawgen
