// The MAP converter: a text map file becomes one map raw entry file, an
// 80-byte table of ten section positions and lengths followed by the
// sections' records, written to base + ".DRI".
#pragma once

#include "common/console.h"
#include "rawgen/convertible_name.h"

namespace wad::rawgen {

// True when the raw entry file was written; false when the text was refused
// (it ends before "[END]", or holds a line where a section header is due
// that is no header). A record line with too few fields throws the scanning
// error naming the file and the line.
bool import_map(const ConvertibleName& name, Console& console);

}  // namespace wad::rawgen
