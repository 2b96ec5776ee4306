// Reading "wadout.pal" before any file of an image is created, so a missing
// or short palette leaves no image behind.
#include "wadout/palette_file.h"

#include "common/failure.h"
#include "common/files.h"

namespace wad::wadout {

Palette read_palette_file() {
    auto palette = read_palette_file_if_present();
    if (!palette) throw Failure::unless_quiet("Where is WADOUT.PAL?\nUse wadout doom.wad playpal, then rename to wadout.pal");
    return *palette;
}

std::optional<Palette> read_palette_file_if_present() {
    auto file = InputFile::open(kPaletteFileName);
    if (!file) {
        // A wadout.pal that is there but no regular file is refused, not
        // passed over for the archive's palette.
        const std::string cause = cause_in_brackets(kPaletteFileName);
        if (!cause.empty()) throw Failure(format_text("Unable to open %s%s", kPaletteFileName, cause.c_str()));
        return std::nullopt;
    }
    Palette palette{};
    // Only the first 768 bytes count; anything after them is ignored.
    if (file->read(palette.data(), palette.size()) < palette.size())
        throw Failure(format_text("Palette file %s holds fewer than 768 bytes.", kPaletteFileName));
    return palette;
}

}  // namespace wad::wadout

namespace wad::wadout {

void RunPalette::read() {
    if (read_) return;
    read_ = true;
    try {
        if (!fallback_) {
            palette_ = read_palette_file();
        } else if (auto from_file = read_palette_file_if_present()) {
            palette_ = from_file;
        } else if (auto from_archive = fallback_()) {
            palette_ = from_archive;
            from_archive_ = true;
        } else {
            palette_ = read_palette_file();
        }
    } catch (const Failure& failure) {
        failure_ = failure;
    }
}

const Palette& RunPalette::use(Console& console, bool quiet) {
    if (!palette_) throw *failure_;
    if (from_archive_) {
        from_archive_ = false;
        if (!quiet)
            console.print("No wadout.pal here: the images take the colours of the archive's PLAYPAL (its first "
                          "palette).\n");
    }
    return *palette_;
}

}  // namespace wad::wadout
