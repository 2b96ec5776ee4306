// Replace and append mode: every record of the source WAD's directory is
// copied in order (replace mode storing a batch line's file in place of each
// entry the batch names), append mode then stores the whole batch behind.
#pragma once

#include "batch_table.h"
#include "command_line.h"
#include "console.h"
#include "files.h"
#include "new_wad.h"

void build_from_source(ImportMode mode, InputFile& source, const BatchTable& table, NewWad& wad,
                       Console& console);
