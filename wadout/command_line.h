// The exporter's command line: options, the three positional arguments, the
// ':' cut of the entry argument, the start position, and the usage text.
#pragma once

#include <string>
#include <vector>

#include "wadout/export_settings.h"

namespace wad::wadout {

// The settings the arguments give (without the batch names, which the batch
// list file gives). A bad or missing command line fails with the usage text.
ExportSettings read_command_line(const std::vector<std::string>& args);

// The usage text, lines joined by "\n", without a final newline.
std::string usage_text();

// The start position argument: leading blanks, a sign and digits; reading
// stops at the first other character; no number gives 0.
std::int32_t read_start_position(const std::string& text);

}  // namespace wad::wadout
