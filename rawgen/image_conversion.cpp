// The end of a PCX or PNG conversion: the raw entry file or the refusal.
#include "rawgen/image_conversion.h"

#include "common/colour_mapping.h"
#include "common/failure.h"
#include "rawgen/padding.h"

namespace wad::rawgen {

// Ends an image conversion with a written file or a printed refusal. import_prepared_image
// announces the input and creates the output, then hands a finished conversion to
// finish_image_conversion, which commits only on success.
bool finish_image_conversion(const ConvertibleName& name, const ImageConversion& result, ReplacingFile& output,
                             Console& console) {
    if (!result.converted) {
        const char* format = name.kind == InputKind::Png ? "PNG" : "PCX";
        console.print("Can't convert %s file. (%s)\n", format, result.why.c_str());
        return false;
    }
    output.out().write(result.data.data(), result.data.size());
    // The padded length is the one reported: 10 data bytes gain 2 zeros and print as 12.
    const std::int64_t length = pad_to_four(output.out(), static_cast<std::int64_t>(result.data.size()));
    output.commit();
    console.print("%sWrote %ld bytes.\n", nearest_colour_note(result.nearest_pixels).c_str(), static_cast<long>(length));
    return true;
}

bool import_prepared_image(const ConvertibleName& name, Console& console, const ImageConversion& conversion) {
    console.begin_result_line("Converting %s... ", name.found.c_str());
    // Created before the conversion's result is looked at, so a failure here throws even for an
    // image that would be refused.
    auto output = ReplacingFile::create(raw_entry_name(name.base));
    if (!output) throw Failure("Can't convert.");
    return finish_image_conversion(name, conversion, *output, console);
}

}  // namespace wad::rawgen
