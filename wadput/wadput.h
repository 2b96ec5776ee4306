// The whole run of wadput: takes the command-line arguments (without the
// program's name) and returns the exit status.
#pragma once

#include <string>
#include <vector>

#include "common/console.h"

namespace wad::wadput {

int run_wadput(const std::vector<std::string>& args, Console& console);

}  // namespace wad::wadput
