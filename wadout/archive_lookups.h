// The archive's own entries that its images and textures need: its palette
// and its patch names, each from the last entry of its name, as the game
// takes it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/files.h"
#include "common/palette.h"
#include "common/wad_records.h"

namespace wad::wadout {

// The first 768 bytes of the last PLAYPAL entry that holds them; nothing
// when the archive has none.
std::optional<Palette> archive_palette(InputFile& archive, const WadHeader& header);

// The data of the last PNAMES entry, when it lies inside the archive;
// nothing otherwise.
std::optional<std::vector<std::uint8_t>> archive_pnames(InputFile& archive, const WadHeader& header);

}  // namespace wad::wadout
