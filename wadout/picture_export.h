// Pictures and flats as PCX images (PNG with -p): the picture test, and the
// export that writes the decoded picture's header file and the image.
#pragma once

#include <optional>

#include "common/banded_image.h"
#include "common/doom_picture.h"
#include "wadout/entry_export.h"
#include "wadout/export_pipeline.h"

namespace wad::wadout {

// What the picture test found in an entry: the decoded picture, or an entry
// that passed the test but whose data runs past the end of the archive.
struct FoundPicture {
    bool whole = false;
    PictureOffsets offsets;
    BandedImage image;                      // empty when the image was prepared
    std::optional<PreparedOutput> prepared;  // the image file made ahead of the walk
};

// The picture test on the entry at its position in the archive: nothing when
// it is no picture (its width and height are not 1 to 320 and 1 to 200, the
// archive ends inside them, or its header, column table or a column does not
// lie inside the entry's size), else the picture decoded as far as the
// archive holds it.
std::optional<FoundPicture> picture_test(InputFile& archive, const WadEntry& record);
// The same for the entry being exported, answered by the image prepared for
// it when the run's pipeline made one.
std::optional<FoundPicture> picture_test(const EntryExport& entry);

// Writes a found picture (NAME.PCX or NAME.PNG, and NAME.dgh). The palette file is read
// before any file is created; a missing or short palette, or a picture cut
// short by the end of the archive, fails the run and leaves no file.
void export_picture(const EntryExport& entry, FoundPicture picture);

// Writes a flat (NAME.PCX or NAME.PNG, 64 x 64): 4096 bytes from the entry's position,
// read before the image file is created.
void export_flat(const EntryExport& entry);

}  // namespace wad::wadout
