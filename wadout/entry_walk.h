// The export walk: reads the directory record by record, follows the marked
// sections, recognises the selected maps, selects entries by name, prefix,
// section, batch list and start position, and hands each one to its writer.
#pragma once

#include "common/console.h"
#include "common/files.h"
#include "common/wad_records.h"
#include "wadout/export_settings.h"
#include "wadout/run_outputs.h"

namespace wad::wadout {

// Fails with "Can't locate entry %s" (silent under -q) when nothing was
// exported, and with the writers' own failures. An entry or map refused
// because its file was written for another one in this run is reported, the
// walk goes on, and the run then fails with status 1.
void export_entries(InputFile& archive, const WadHeader& header, const ExportSettings& settings,
                    Console& console, RunOutputs& outputs);

}  // namespace wad::wadout
