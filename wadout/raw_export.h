// The writers that copy an entry unchanged: the raw entry file (.DRI) and,
// with -c for names beginning with D_, the music file (.MID for a standard
// MIDI file, else .MUS; with -i MUS music becomes a MIDI file).
#pragma once

#include "wadout/entry_export.h"

namespace wad::wadout {

void export_raw(const ExportedEntry& entry);
// Returns the extension of the file it wrote: ".MID" or ".MUS".
const char* export_music(const ExportedEntry& entry);

}  // namespace wad::wadout
