// Reading the palette file once per run.
#include "rawgen/run_palette.h"

#include "common/files.h"

namespace wad::rawgen {

PaletteRead RunPalette::read(Palette& palette) {
    if (!palette_) {
        auto file = InputFile::open(kPaletteFileName);
        if (!file) return PaletteRead::Missing;
        // Read into a local first, so a short file of, say, 700 bytes leaves partial colours in
        // neither palette_ nor the caller's palette.
        Palette read{};
        if (file->read(read.data(), read.size()) != read.size()) return PaletteRead::Short;
        palette_ = read;
    }
    palette = *palette_;
    return PaletteRead::Read;
}

}  // namespace wad::rawgen
