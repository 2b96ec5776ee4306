// Build mode (-b): the whole archive from the tree that wadout -w wrote, or
// that a user edited. The manifest's entries are stored in its order, each
// file converted by its extension with the converters rawgen uses, in the
// colours of the tree's own PLAYPAL (else wadout.pal beside the manifest),
// at its exact size: a picture or flat from PCX or PNG, a sound from WAV, a
// map from MAP (its marker and its ten entries), MUS and DRI files as they
// are, a line without a file as an empty entry. No count limit.
#pragma once

#include <string>

#include "common/console.h"
#include "common/files.h"
#include "wadput/new_wad.h"

namespace wad::wadput {

// A manifest line that breaks the grammar, a file that is missing or cannot
// be converted, fails the run naming the manifest's line (the new WAD is
// then removed by its owner).
void build_from_manifest(const std::string& manifest_path, InputFile& manifest, NewWad& wad, Console& console);

}  // namespace wad::wadput
