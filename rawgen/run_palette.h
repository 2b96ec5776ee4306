// The palette file "wadout.pal" of the current directory as one run of the
// converter reads it: read when an image first needs it and kept for the
// rest of the run (a run writes raw entry files only, never the palette
// file). A missing or short file is kept as nothing, so the next image that
// needs it looks again and meets the same.
#pragma once

#include <optional>

#include "common/palette.h"

namespace wad::rawgen {

enum class PaletteRead { Read, Missing, Short };

class RunPalette {
public:
    // Fills palette when the file holds 768 bytes; otherwise leaves it.
    PaletteRead read(Palette& palette);

private:
    std::optional<Palette> palette_;
};

}  // namespace wad::rawgen
