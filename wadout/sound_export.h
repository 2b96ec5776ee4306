// Sounds as WAV files: the export of an entry the sound test accepted.
#pragma once

#include "common/doom_sound.h"
#include "wadout/entry_export.h"

namespace wad::wadout {

// Writes base + ".WAV": the WAV header sized by the sound header's count,
// then the entry's bytes after its sound header, read from where the sound
// test found them.
void export_sound(const ExportedEntry& entry, const FoundSound& sound);

}  // namespace wad::wadout
