// Decoding one PNG file, choosing picture or flat, turning its pixels into
// palette indices and encoding the entry.
#include "rawgen/png_conversion.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/colour_mapping.h"
#include "common/doom_picture.h"
#include "common/failure.h"
#include "common/palette.h"
#include "common/png_format.h"
#include "common/refusal_cause.h"

namespace wad::rawgen {

namespace {

// The picture's offsets: the picture header file's when there is one (with
// a note when a grAb chunk says otherwise), else the grAb chunk's, which must
// fit the picture's 16-bit fields; nothing for a flat. False when the grAb
// offsets do not fit.
bool picture_offsets(const std::optional<PictureOffsets>& from_header, const PngImage& image,
                     std::optional<PictureOffsets>& offsets, std::string& note, std::string& why) {
    offsets = from_header;
    if (offsets && image.offsets && (image.offsets->left != offsets->left || image.offsets->top != offsets->top))
        note = format_text("The picture header file's offsets %d, %d are taken, not the grAb chunk's %d, %d. ",
                           offsets->left, offsets->top, image.offsets->left, image.offsets->top);
    if (offsets || !image.offsets) return true;
    const auto fits = [](std::int32_t value) {
        return value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max();
    };
    if (!fits(image.offsets->left) || !fits(image.offsets->top))
        return refused(why, format_text("grAb offsets %d, %d beyond 16 bits", image.offsets->left, image.offsets->top));
    offsets = PictureOffsets{static_cast<std::int16_t>(image.offsets->left), static_cast<std::int16_t>(image.offsets->top)};
    return true;
}

// An index other than 247 that the image shows transparent, if any.
std::optional<int> transparent_elsewhere(const PngImage& image) {
    for (std::size_t i = 0; i < image.palette_alpha.size(); ++i)
        if (i != BandedImage::kTransparent && image.palette_alpha[i] < ColourMapper::kOpaqueAlpha)
            return static_cast<int>(i);
    return std::nullopt;
}

// The image's pixels as indices of the game's palette. An indexed image whose
// palette is the one the exporter writes, and whose only transparent index is
// 247, keeps its indices. Without "wadout.pal" such an image of 256 colours
// keeps them too, unless its transparency (cyan or alpha) stands at another
// index; any other image needs the palette file.
bool game_indices(const PngImage& image, const FoundPalette& run_palette, MappedPixels& mapped, std::string& why) {
    Palette target{};
    const PaletteRead palette_file = run_palette.read(target);
    if (palette_file == PaletteRead::Short)
        return refused(why, std::string(kPaletteFileName) + " holds fewer than 768 bytes");
    if (palette_file == PaletteRead::Missing) {
        if (!image.indexed) return refused(why, std::string("grey or true colour without ") + kPaletteFileName);
        if (image.palette.size() != target.size())
            return refused(why, format_text("%zu colours without %s", image.palette.size() / 3, kPaletteFileName));
        if (const auto cyan = cyan_elsewhere(image.palette))
            return refused(why, format_text("cyan at index %d, not 247, without %s", *cyan, kPaletteFileName));
        if (const auto clear = transparent_elsewhere(image))
            return refused(why, format_text("transparent index %d, not 247, without %s", *clear, kPaletteFileName));
        mapped = MappedPixels{image.pixels, 0};
    } else if (!image.indexed) {
        mapped = map_colours({image.pixels, 4}, target);
    } else if (shows_palette(image.palette, target) && !transparent_elsewhere(image)) {
        mapped = MappedPixels{image.pixels, 0};
    } else {
        mapped = map_indexed({image.pixels, image.palette, image.palette_alpha}, target);
    }
    return true;
}

// The entry data of one PNG file; false with the reason when it is refused.
bool convert_png_image(std::span<const std::uint8_t> file, const std::optional<PictureOffsets>& from_header,
                       const FoundPalette& run_palette, ImageConversion& result) {
    std::string& why = result.why;
    PngImage png;
    try {
        png = read_png(file, PngSizeLimit{kMaxPictureWidth, kMaxPictureHeight});
    } catch (const Failure& failure) {
        return refused(why, failure.message());
    }
    std::optional<PictureOffsets> offsets;
    if (!picture_offsets(from_header, png, offsets, result.note, why)) return false;
    if (!offsets && (png.width != BandedImage::kFlatSide || png.height != BandedImage::kFlatSide)) {
        // No flat: a picture whose offsets are 0, 0 (DeuTex leaves grAb out then).
        offsets = PictureOffsets{0, 0};
        result.note = "No picture header file and no grAb chunk: a picture at offsets 0, 0. ";
    }
    MappedPixels indices;
    if (!game_indices(png, run_palette, indices, why)) return false;
    result.nearest_pixels = indices.nearest_pixels;
    // A flat's data is its 64 rows of indices as they stand.
    result.data = offsets ? encode_picture(indices.indices, png.width, png.height, *offsets)
                          : std::move(indices.indices);
    return true;
}

}  // namespace

ImageConversion convert_png(std::span<const std::uint8_t> file, const std::optional<PictureOffsets>& from_header,
                            const FoundPalette& palette) {
    ImageConversion result;
    result.converted = convert_png_image(file, from_header, palette, result);
    return result;
}

}  // namespace wad::rawgen
