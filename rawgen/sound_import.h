// The WAV and MUS converters: a WAV file becomes DOOM sound data (an 8-byte
// sound header and the samples), a MUS file is copied unchanged; both are
// written to base + ".DRI" and rounded up to a multiple of 4 bytes.
#pragma once

#include "common/console.h"
#include "rawgen/convertible_name.h"

namespace wad::rawgen {

// True when the raw entry file was written; false when a WAV file was
// refused: shorter than its 44-byte header ("Can't convert."), or samples
// that cannot be read or converted ("Can't convert FILE: cause."). Failures
// that concern the file throw.
bool import_wav(const ConvertibleName& name, Console& console);
bool import_mus(const ConvertibleName& name, Console& console);

}  // namespace wad::rawgen
