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

// The palette file as a run found it: the palette only when Read.
struct FoundPalette {
    PaletteRead found = PaletteRead::Missing;
    Palette palette{};

    // Fills palette when it was read; returns what was found.
    PaletteRead read(Palette& into) const {
        if (found == PaletteRead::Read) into = palette;
        return found;
    }
};

class RunPalette {
public:
    // The palette file, read once it holds 768 bytes; looked for again
    // while it is missing or short.
    FoundPalette read();

private:
    std::optional<Palette> palette_;
};

}  // namespace wad::rawgen
