// Raw entry files of pictures, flats, sounds and music end with 0 to 3 zero
// bytes, so that their length is a multiple of 4.
#pragma once

#include <cstdint>

#include "common/files.h"

namespace wad::rawgen {

// Appends the zero bytes after `length` bytes; returns the new length.
inline std::int64_t pad_to_four(OutputFile& out, std::int64_t length) {
    static constexpr std::uint8_t kZeros[3] = {0, 0, 0};
    const std::int64_t missing = (4 - length % 4) % 4;
    out.write(kZeros, static_cast<std::size_t>(missing));
    return length + missing;
}

}  // namespace wad::rawgen
