// The directory listing (-l): one row per record, filtered by the entry
// argument, on the screen a page of 21 rows at a time, or into a file.
#pragma once

#include "console.h"
#include "export_settings.h"
#include "files.h"
#include "wad_records.h"

void list_directory(InputFile& archive, const WadHeader& header, const ExportSettings& settings,
                    Console& console);
