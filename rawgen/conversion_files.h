// The two files of one conversion: the input, opened under the name found,
// and the raw entry file, written under a temporary name until it is
// committed. Shared by the converters so each opens them the same way.
#pragma once

#include "common/console.h"
#include "common/files.h"
#include "rawgen/convertible_name.h"
#include "rawgen/replacing_file.h"

namespace wad::rawgen {

struct ConversionFiles {
    InputFile input;
    ReplacingFile output;
};

// Prints "Converting %s... ", then opens the input and creates the output;
// either failing throws the converter's message, and the walk goes on with
// the next file.
ConversionFiles open_conversion_files(const ConvertibleName& name, Console& console, const char* failure_message);

}  // namespace wad::rawgen
