// The PCX converter: a PCX image becomes a picture when a picture header file
// (base + ".DGH", any case of the extension) stands beside it, else a 64 x 64
// flat; the data is written to base + ".DRI".
#pragma once

#include "common/console.h"
#include "rawgen/convertible_name.h"
#include "rawgen/run_palette.h"

namespace wad::rawgen {

// True when the raw entry file was written; false when the image was refused
// ("Can't convert PCX file." and the reason). Failures that concern the
// file throw.
// The picture header file is looked up in the listing of the directory.
bool import_pcx(const ConvertibleName& name, const DirectoryListing& listing, RunPalette& palette, Console& console);

}  // namespace wad::rawgen
