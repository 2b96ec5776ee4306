// The PNG reader alone, on the bytes as given: it either refuses them with a
// Failure or gives an image that keeps its promises.
#include <span>

#include "common/failure.h"
#include "common/png_format.h"

using namespace wad;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const PngImage image = read_png(std::span<const std::uint8_t>(data, size), PngSizeLimit{320, 200});
        const std::size_t pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
        if (image.width < 0 || image.width > 320 || image.height < 0 || image.height > 200) __builtin_trap();
        if (image.pixels.size() != pixels * (image.indexed ? 1 : 4)) __builtin_trap();
        if (image.indexed) {
            if (image.palette.size() != 3 * image.palette_alpha.size()) __builtin_trap();
            for (const std::uint8_t index : image.pixels)
                if (index >= image.palette_alpha.size()) __builtin_trap();
        }
    } catch (const Failure&) {
    }
    return 0;
}
