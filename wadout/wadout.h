// The whole run of wadout: takes the command-line arguments (without the
// program's name) and returns the exit status.
#pragma once

#include <string>
#include <vector>

#include "common/console.h"

namespace wad::wadout {

int run_wadout(const std::vector<std::string>& args, Console& console);

}  // namespace wad::wadout
