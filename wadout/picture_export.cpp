#include "picture_export.h"

#include "failure.h"

// Placeholder until the picture conversions land.
bool picture_test(InputFile& archive, std::int32_t entry_position, PictureSize& size) {
    size = {};
    archive.seek(entry_position);
    return false;
}

void export_picture(const EntryExport&, PictureSize) { throw Failure("Pictures are not converted yet."); }

void export_flat(const EntryExport&) { throw Failure("Flats are not converted yet."); }
