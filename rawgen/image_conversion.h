// What a PCX or PNG image becomes, and the end every image conversion
// shares: the raw entry file written and reported, or the refusal printed.
// A conversion made ahead of the walk ends the same way as one made inline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/console.h"
#include "rawgen/convertible_name.h"
#include "rawgen/replacing_file.h"

namespace wad::rawgen {

// The raw entry's data (not yet padded), or the cause of the refusal.
struct ImageConversion {
    bool converted = false;
    std::string why;
    std::vector<std::uint8_t> data;
    std::size_t nearest_pixels = 0;
};

// Writes the data to the raw entry file (padded to four bytes) and reports
// it; prints "Can't convert PCX file." or "Can't convert PNG file." (by the
// input's kind) with the reason otherwise. True when the file was written.
bool finish_image_conversion(const ConvertibleName& name, const ImageConversion& result, ReplacingFile& output,
                             Console& console);

// The same run of the converter for an image whose picture header and bytes
// were read ahead (and found there) and converted: the messages, the raw
// entry file and the result are the same.
bool import_prepared_image(const ConvertibleName& name, Console& console, const ImageConversion& conversion);

}  // namespace wad::rawgen
