// Which converter each kind of input goes to, and the text an image's
// conversion ends with.
#include "rawgen/converters.h"

#include "common/colour_mapping.h"
#include "rawgen/map_conversion.h"
#include "rawgen/midi_conversion.h"
#include "rawgen/padding.h"
#include "rawgen/pcx_conversion.h"
#include "rawgen/png_conversion.h"
#include "rawgen/sound_conversion.h"
#include "rawgen/texture_conversion.h"

namespace wad::rawgen {

namespace {

// The data padded and "Wrote N bytes." (with the note on nearest colours),
// or "Can't convert PCX file." / "Can't convert PNG file." with the reason.
ConversionResult image_result(InputKind kind, ImageConversion image, bool padded) {
    ConversionResult result;
    if (!image.converted) {
        const char* format = kind == InputKind::Png ? "PNG" : "PCX";
        result.lines.push_back(ConversionLine{0, format_text("Can't convert %s file. (%s)\n", format, image.why.c_str())});
        return result;
    }
    result.data = std::move(image.data);
    if (padded) pad_to_four(result.data);
    result.converted = true;
    result.closing = format_text("%s%sWrote %ld bytes.\n", image.note.c_str(),
                                 nearest_colour_note(image.nearest_pixels).c_str(), static_cast<long>(result.data.size()));
    return result;
}

}  // namespace

ConversionResult refused_image(InputKind kind, const std::string& why) {
    ImageConversion image;
    image.why = why;
    return image_result(kind, std::move(image), true);
}

ConversionResult convert(InputKind kind, std::span<const std::uint8_t> bytes, const ConversionContext& context) {
    switch (kind) {
        case InputKind::Pcx:
            return image_result(kind, convert_pcx(bytes, context.offsets, context.palette), context.padded);
        case InputKind::Png:
            return image_result(kind, convert_png(bytes, context.offsets, context.palette), context.padded);
        case InputKind::Wav: return convert_wav(bytes, context.file_name, context.padded);
        case InputKind::Map: return convert_map_text(bytes, context.file_name);
        case InputKind::Mus: return convert_mus(bytes, context.padded);
        case InputKind::Texture: return convert_texture_text(bytes, context.file_name, context.patch_names);
        case InputKind::Pnames: return convert_pnames_text(bytes, context.file_name);
        case InputKind::Midi: return convert_midi(bytes, context);
    }
    return {};
}

}  // namespace wad::rawgen
