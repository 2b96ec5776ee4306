// Wall textures as text with -c: a TEXTURE1 or TEXTURE2 entry as texture
// text (its patch names from the archive's PNAMES) and PNAMES as one name a
// line, both to NAME.TXT.
#pragma once

#include "wadout/entry_export.h"

namespace wad::wadout {

// True for the entries written as text: TEXTURE1, TEXTURE2 and PNAMES.
bool is_texture_text_entry(const std::string& entry_name);

// Writes the entry as text; false (nothing written) when its bytes are not
// of its format, and the entry is then exported raw.
bool export_texture_text(const ExportedEntry& entry);

}  // namespace wad::wadout
