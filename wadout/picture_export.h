// Pictures and flats as PCX images: the picture test, and the export that
// decodes the entry into a BandedImage, writes the picture header file
// (pictures only) and has the PCX writer write the image.
#pragma once

#include <cstdint>

#include "wadout/entry_export.h"

namespace wad::wadout {

struct PictureSize {
    std::int16_t width = 0;
    std::int16_t height = 0;
};

// Reads the width and height at the archive's position (the entry's first
// byte). True for 1 <= width <= 320 and 1 <= height <= 200; when false the
// archive is back at the entry's first byte.
bool picture_test(InputFile& archive, std::int32_t entry_position, PictureSize& size);

// Writes a picture (NAME.PCX and NAME.dgh); the archive stands just after the
// width and height. The palette file is read and the columns decoded before
// any file is created: a missing or short palette, or entry data that runs
// past the end of the archive, fails the run and leaves no file.
void export_picture(const EntryExport& entry, PictureSize size);

// Writes a flat (NAME.PCX, 64 x 64): 4096 bytes from the entry's first byte,
// read before the image file is created.
void export_flat(const EntryExport& entry);

}  // namespace wad::wadout
