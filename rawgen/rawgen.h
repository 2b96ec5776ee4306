// The whole run of rawgen: takes the command-line arguments (without the
// program's name) and returns the exit status.
#pragma once

#include <string>
#include <vector>

#include "common/console.h"

namespace wad::rawgen {

int run_rawgen(const std::vector<std::string>& args, Console& console);

}  // namespace wad::rawgen
