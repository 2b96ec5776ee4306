// The palette file "wadout.pal": a raw copy of the game's PLAYPAL entry whose
// first 768 bytes (256 red, green, blue triples) colour every exported image.
#pragma once

#include "common/palette.h"

namespace wad::wadout {

// Reads the palette file of the current directory afresh. A missing file
// fails with the two lines that tell the user how to make one (silent under
// -q); a file shorter than 768 bytes fails with a message of its own.
Palette read_palette_file();

}  // namespace wad::wadout
