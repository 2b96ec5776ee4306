// The look at an image file before it is read whole: its header must be one
// of its format, and its size one that an image of 320 x 200 can need (with
// room for what editors add), so that no other file is held in memory.
#pragma once

#include <string>

#include "common/files.h"
#include "rawgen/convertible_name.h"

namespace wad::rawgen {

// True when the PCX or PNG file may be read; false with the cause. Reads
// the header only, and leaves the file's position as it was.
bool image_file_acceptable(InputKind kind, bool picture, InputFile& file, std::string& why);

}  // namespace wad::rawgen
