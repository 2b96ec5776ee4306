// The writers that copy an entry unchanged: the raw entry file (.DRI) and,
// with -c for names beginning with D_, the music file (.MUS).
#pragma once

#include "wadout/entry_export.h"

namespace wad::wadout {

void export_raw(const EntryExport& entry);
void export_music(const EntryExport& entry);

}  // namespace wad::wadout
