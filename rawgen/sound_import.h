// The WAV and MUS converters: a WAV file becomes DOOM sound data (an 8-byte
// sound header and the samples), a MUS file is copied unchanged; both are
// written to base + ".DRI" and rounded up to a multiple of 4 bytes.
#pragma once

#include "common/console.h"
#include "rawgen/convertible_name.h"

namespace wad::rawgen {

// True when the raw entry file was written; false when a WAV file shorter
// than its 44-byte header was refused. Fatal errors throw.
bool import_wav(const ConvertibleName& name, Console& console);
bool import_mus(const ConvertibleName& name, Console& console);

}  // namespace wad::rawgen
