// The WAV and MUS converters: a WAV file becomes DOOM sound data (an 8-byte
// sound header and the samples), a MUS file is copied unchanged; both are
// rounded up to a multiple of 4 bytes when padded (as raw entry files are).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "rawgen/converters.h"

namespace wad::rawgen {

// Refused when shorter than its 44-byte header ("Can't convert."), or with
// samples that cannot be read or converted ("Can't convert FILE: cause.").
ConversionResult convert_wav(std::span<const std::uint8_t> wav, const std::string& file_name, bool padded);
ConversionResult convert_mus(std::span<const std::uint8_t> mus, bool padded);

}  // namespace wad::rawgen
