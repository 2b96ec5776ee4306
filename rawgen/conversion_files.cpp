// Opens the input and the raw entry file of one conversion, after its
// "Converting" line.
#include "rawgen/conversion_files.h"

#include "common/failure.h"

namespace wad::rawgen {

ConversionFiles open_conversion_files(const ConvertibleName& name, Console& console, const char* failure_message) {
    console.begin_result_line("Converting %s... ", name.found.c_str());
    auto input = InputFile::open(name.found);
    if (!input) throw Failure(failure_message);
    auto output = ReplacingFile::create(raw_entry_name(name.base));
    if (!output) throw Failure(failure_message);
    return ConversionFiles{std::move(*input), std::move(*output)};
}

}  // namespace wad::rawgen
