// The palette file "wadout.pal": a raw copy of the game's PLAYPAL entry whose
// first 768 bytes (256 red, green, blue triples) colour every exported image.
#pragma once

#include <optional>

#include "common/palette.h"

namespace wad::wadout {

// Reads the palette file of the current directory afresh. A missing file
// fails with the two lines that tell the user how to make one (silent under
// -q); a file shorter than 768 bytes fails with a message of its own.
Palette read_palette_file();

// The palette file of one run: read when an image first needs it and kept
// for the rest of the run (no output of a run is named "wadout.pal"). A
// read that fails keeps nothing, so every image that needs the palette
// meets the same failure.
class PaletteFile {
public:
    PaletteFile() = default;
    // A run that has its palette already (the archive's own PLAYPAL).
    explicit PaletteFile(std::optional<Palette> palette) : palette_(palette) {}
    const Palette& palette() {
        if (!palette_) palette_ = read_palette_file();
        return *palette_;
    }

private:
    std::optional<Palette> palette_;
};

}  // namespace wad::wadout
