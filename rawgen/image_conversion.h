// What a PCX or PNG image becomes before it is padded and reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wad::rawgen {

// The raw entry's data (not yet padded), or the cause of the refusal.
struct ImageConversion {
    bool converted = false;
    std::string why;
    std::vector<std::uint8_t> data;
    std::size_t nearest_pixels = 0;
    std::string note;  // a sentence (and a space) said before "Wrote", if any
};

}  // namespace wad::rawgen
