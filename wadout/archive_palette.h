// The archive's own palette: the first 768 bytes of its PLAYPAL entry (the
// last one, as the game takes it), for a whole archive's images.
#pragma once

#include <optional>

#include "common/files.h"
#include "common/palette.h"
#include "common/wad_records.h"

namespace wad::wadout {

// Nothing when the archive has no PLAYPAL entry that holds 768 bytes.
std::optional<Palette> archive_palette(InputFile& archive, const WadHeader& header);

}  // namespace wad::wadout
