// PCX or PNG for an exported image, by the -p flag.
#include "wadout/image_file.h"

#include <algorithm>

#include "common/pcx_format.h"
#include "common/png_format.h"

namespace wad::wadout {

namespace {

std::vector<std::uint8_t> encode_png_image(const BandedImage& image, Palette palette, bool keep_transparent,
                                           std::optional<PictureOffsets> offsets) {
    // The palette came in by value, so recolouring it here leaves the caller's palette unchanged
    // for later images.
    if (!keep_transparent) show_transparent_as_cyan(palette.data());
    const auto width = static_cast<std::size_t>(image.width());
    std::vector<std::uint8_t> indices(width * static_cast<std::size_t>(image.height()));
    // Rows are packed without padding into one buffer for write_png: at width 64, row 2 starts at
    // byte 128.
    for (int row = 0; row < image.height(); ++row)
        std::copy_n(image.row(row), width, indices.begin() + static_cast<std::ptrdiff_t>(row * width));
    // Stays empty for a flat; a picture's offsets are passed on even when both are 0.
    std::optional<PngOffsets> grab;
    if (offsets) grab = PngOffsets{offsets->left, offsets->top};
    return write_png(image.width(), image.height(), indices, palette, grab);
}

}  // namespace

std::string image_file_name(const ExportSettings& settings, const std::string& base) {
    return base + (settings.png ? ".PNG" : ".PCX");
}

std::vector<std::uint8_t> encode_image_file(const ExportSettings& settings, const BandedImage& image,
                                            const Palette& palette, std::optional<PictureOffsets> offsets) {
    // Only PNG receives the offsets; the PCX path drops them and leaves the keep_transparent
    // choice to encode_pcx.
    if (settings.png) return encode_png_image(image, palette, settings.keep_transparent, offsets);
    return encode_pcx(image, palette, settings.keep_transparent);
}

}  // namespace wad::wadout
