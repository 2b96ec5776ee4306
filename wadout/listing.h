// The directory listing (-l): one row per record, filtered by the entry
// argument, on the screen a page of 21 rows at a time, or into a file.
#pragma once

#include "common/console.h"
#include "common/files.h"
#include "common/wad_records.h"
#include "wadout/export_settings.h"

namespace wad::wadout {

void list_directory(InputFile& archive, const WadHeader& header, const ExportSettings& settings,
                    Console& console);

}  // namespace wad::wadout
