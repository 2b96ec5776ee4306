// Store entry: puts one batch line's data into the new WAD, either a plain
// raw entry file as one entry, or (entry name beginning with '*') a map raw
// entry file as a map marker followed by its map entries.
#pragma once

#include <string>

#include "common/console.h"
#include "wadput/new_wad.h"

namespace wad::wadput {

// path is the batch line's raw entry file (BatchLine::raw_entry_file).
void store_entry(NewWad& wad, const std::string& path, const std::string& entry_name, Console& console);

}  // namespace wad::wadput
