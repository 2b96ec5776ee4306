// The MAP converter: a text map file becomes one map raw entry file, an
// 80-byte table of ten section positions and lengths followed by the
// sections' records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "rawgen/converters.h"

namespace wad::rawgen {

// The most characters of a text line read at once: a longer line is read
// as several.
inline constexpr std::size_t kMapLineChars = 499;

// Refused (converted false, the message among the lines) when the text ends
// before "[END]" or holds a line where a section header is due that is no
// header; a record line with too few fields fails with the scanning error
// naming the file and the line. Each section's line is shown once its
// records are written.
ConversionResult convert_map_text(std::span<const std::uint8_t> text, const std::string& file_name);

// The line shown once a section of this slot is read, its records this many bytes.
std::string map_section_line(std::size_t slot, long bytes);

}  // namespace wad::rawgen
