// The DOOM picture decoder alone on the fuzzer's bytes; what it decodes is
// encoded again and must decode to the same image and offsets.
#include <span>

#include "common/banded_image.h"
#include "common/doom_picture.h"

using namespace wad;

namespace {
bool same(const BandedImage& a, const BandedImage& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.row(y)[x] != b.row(y)[x]) return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PictureOffsets offsets;
    BandedImage image;
    if (decode_picture(std::span<const std::uint8_t>(data, size), offsets, image) != PictureDecode::decoded) return 0;
    if (!picture_size_accepted(PictureSize{static_cast<std::int16_t>(image.width()),
                                           static_cast<std::int16_t>(image.height())}))
        __builtin_trap();
    const std::vector<std::uint8_t> encoded = encode_picture(image, offsets);
    PictureOffsets again_offsets;
    BandedImage again;
    if (decode_picture(encoded, again_offsets, again) != PictureDecode::decoded) __builtin_trap();
    if (again_offsets.left != offsets.left || again_offsets.top != offsets.top || !same(image, again))
        __builtin_trap();
    return 0;
}
