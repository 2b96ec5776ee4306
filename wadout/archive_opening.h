// Opening the archive named on the command line and checking its header.
#pragma once

#include "common/files.h"
#include "common/wad_records.h"
#include "wadout/export_settings.h"

namespace wad::wadout {

struct OpenArchive {
    InputFile file;
    WadHeader header;
};

// Opens the WAD file read-only and reads its header; fails with "Unable to
// open %s" or "Not a DOOM wad file." (both silent under -q).
OpenArchive open_archive(const ExportSettings& settings);

}  // namespace wad::wadout
