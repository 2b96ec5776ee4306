// Reading the palette file once per run.
#include "rawgen/run_palette.h"

#include "common/files.h"

namespace wad::rawgen {

FoundPalette RunPalette::read() {
    if (!palette_) {
        auto file = InputFile::open(kPaletteFileName);
        if (!file) return FoundPalette{PaletteRead::Missing, {}};
        // Filled as a local first, so a short read never leaves a partial palette in palette_.
        Palette read{};
        // Only the palette's own size is asked for, so a longer file passes too.
        if (file->read(read.data(), read.size()) != read.size()) return FoundPalette{PaletteRead::Short, {}};
        palette_ = read;
    }
    return FoundPalette{PaletteRead::Read, *palette_};
}

}  // namespace wad::rawgen
