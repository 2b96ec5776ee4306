// The directory listing (-l): one row per record, filtered by the entry
// argument, on the screen a page of 21 rows at a time, or into a file.
#pragma once

#include "common/console.h"
#include "common/files.h"
#include "common/wad_records.h"
#include "wadout/export_settings.h"
#include "wadout/run_outputs.h"

namespace wad::wadout {

// The listing file, when named, is never one of the run's inputs.
void list_directory(InputFile& archive, const WadHeader& header, const ExportSettings& settings,
                    Console& console, RunOutputs& outputs);

}  // namespace wad::wadout
