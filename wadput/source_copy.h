// Replace and append mode: every record of the source WAD's directory is
// copied in order (replace mode storing a batch line's file in place of each
// entry the batch names), append mode then stores the whole batch behind.
#pragma once

#include "common/console.h"
#include "common/files.h"
#include "wadput/batch_table.h"
#include "wadput/command_line.h"
#include "wadput/new_wad.h"

namespace wad::wadput {

void build_from_source(ImportMode mode, InputFile& source, const BatchTable& table, NewWad& wad,
                       Console& console);

}  // namespace wad::wadput
