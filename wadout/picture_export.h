// Pictures and flats as PCX images (PNG with -p): the export of a decoded
// picture's header file and image, and of a flat's image, made by the job.
#pragma once

#include "wadout/entry_export.h"
#include "wadout/entry_job.h"

namespace wad::wadout {

// Writes a picture the picture test found (NAME.PCX or NAME.PNG, and
// NAME.dgh). A missing or short palette file, or a picture cut short by the
// end of the archive, fails the run before any file is created.
void export_picture(const ExportedEntry& entry, const EntryJob& job, EntryOutput& output);

// Writes a flat (NAME.PCX or NAME.PNG, 64 x 64) from the 4096 bytes at the
// entry's position, whatever its size: a shorter flat takes the bytes that
// follow it; the archive's end fails the entry before the file is created.
void export_flat(const ExportedEntry& entry, const EntryJob& job, EntryOutput& output);

}  // namespace wad::wadout
