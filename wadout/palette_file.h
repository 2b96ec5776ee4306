// The palette file "wadout.pal": a raw copy of the game's PLAYPAL entry whose
// first 768 bytes (256 red, green, blue triples) colour every exported image;
// without it, the archive's own PLAYPAL.
#pragma once

#include <functional>
#include <optional>

#include "common/palette.h"

namespace wad::wadout {

// Reads the palette file of the current directory afresh. A missing file
// fails with the two lines that tell the user how to make one (silent under
// -q); a file shorter than 768 bytes fails with a message of its own.
Palette read_palette_file();
// The same, but nothing when the file is missing.
std::optional<Palette> read_palette_file_if_present();

// The palette file of one run: read when an image first needs it and kept
// for the rest of the run (no output of a run is named "wadout.pal"). A
// read that fails keeps nothing, so every image that needs the palette
// meets the same failure.
class PaletteFile {
public:
    PaletteFile() = default;
    // A run that has its palette already (the archive's own PLAYPAL).
    explicit PaletteFile(std::optional<Palette> palette) : palette_(palette) {}
    // A run that, without the palette file, takes the palette `fallback`
    // gives (the archive's PLAYPAL), calling `taken` once when it does; with
    // neither the missing palette file fails as always.
    PaletteFile(std::function<std::optional<Palette>()> fallback, std::function<void()> taken)
        : fallback_(std::move(fallback)), taken_(std::move(taken)) {}
    const Palette& palette() {
        if (palette_) return *palette_;
        if (!fallback_) {
            palette_ = read_palette_file();
        } else if (auto from_file = read_palette_file_if_present()) {
            palette_ = from_file;
        } else if (auto from_archive = fallback_()) {
            palette_ = from_archive;
            taken_();
        } else {
            palette_ = read_palette_file();
        }
        return *palette_;
    }

private:
    std::optional<Palette> palette_;
    std::function<std::optional<Palette>()> fallback_;
    std::function<void()> taken_;
};

}  // namespace wad::wadout
