// The whole archive out (-w): every entry of the directory, in its order, to
// a file of its own in the folder of its kind under the tree's directory,
// and the manifest MANIFEST.TXT that names each entry with its file, so that
// wadput -b builds the same archive again. Markers and other empty entries
// are lines without a file; a map (its marker and the ten map entries in
// their order) is one line and one text map file.
#pragma once

#include "common/console.h"
#include "common/files.h"
#include "common/wad_records.h"
#include "wadout/export_settings.h"
#include "wadout/run_outputs.h"

namespace wad::wadout {

// A damaged entry is reported by name, left out with a comment in the
// manifest, and the walk goes on; the run then fails with status 1.
void export_whole_archive(InputFile& archive, const WadHeader& header, const ExportSettings& settings,
                          Console& console, RunOutputs& outputs);

}  // namespace wad::wadout
