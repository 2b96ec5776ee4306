// The palette file "wadout.pal": a raw copy of the game's PLAYPAL entry whose
// first 768 bytes (256 red, green, blue triples) colour every exported image;
// without it, the archive's own PLAYPAL.
#pragma once

#include <functional>
#include <optional>

#include "common/console.h"
#include "common/failure.h"
#include "common/palette.h"

namespace wad::wadout {

// Reads the palette file of the current directory afresh. A missing file
// fails with the two lines that tell the user how to make one (silent under
// -q); a file shorter than 768 bytes fails with a message of its own.
Palette read_palette_file();
// The same, but nothing when the file is missing.
std::optional<Palette> read_palette_file_if_present();

// The palette of one run: read when an image is first planned and kept for
// the rest of the run (no output of a run is named "wadout.pal"). A read
// that fails is kept as that failure, which every image that needs the
// palette meets. The walk's thread reads it and uses it; the jobs only look
// at palette().
class RunPalette {
public:
    RunPalette() = default;
    // A run that has its palette already (the archive's own PLAYPAL), or
    // nothing: it reads the palette file.
    explicit RunPalette(std::optional<Palette> palette) : read_(palette.has_value()), palette_(palette) {}
    // A run that, without the palette file, takes the palette `fallback`
    // gives (the archive's PLAYPAL), and says so once; with neither, the
    // missing palette file fails as always.
    explicit RunPalette(std::function<std::optional<Palette>()> fallback) : fallback_(std::move(fallback)) {}

    // Reads the palette the first time.
    void read();
    // The palette, or nothing when the read failed.
    const Palette* palette() const { return palette_ ? &*palette_ : nullptr; }
    // The palette as an image is written with it: the read's failure thrown,
    // or (the first time the archive's palette is taken) the note printed.
    const Palette& use(Console& console, bool quiet);

private:
    bool read_ = false;
    std::optional<Palette> palette_;
    std::optional<Failure> failure_;
    std::function<std::optional<Palette>()> fallback_;
    bool from_archive_ = false;  // the fallback's palette, not yet said
};

}  // namespace wad::wadout
