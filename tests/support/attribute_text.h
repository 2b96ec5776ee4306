// A map record's flags as the sixteen '0'/'1' characters a text map holds,
// for tests that build or check map text.
#pragma once

#include <cstdint>
#include <string>

#include "common/map_format.h"

inline std::string attribute_string(std::uint16_t flags) {
    std::string text(16, '0');
    wad::put_attribute_string(text.data(), flags);
    return text;
}
