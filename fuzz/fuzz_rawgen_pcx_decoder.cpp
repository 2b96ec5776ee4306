// The PCX decoder alone, in both layouts, on the fuzzer's bytes.
#include <span>
#include <string>

#include "common/pcx_format.h"

using namespace wad;

// Decodes the same bytes once per layout and traps when a promise breaks: an accepted image
// measures 1 to 320 by 1 to 200 and holds width x height x channels bytes, and a refusal leaves a
// cause.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    for (PcxLayout layout : {PcxLayout::Picture, PcxLayout::Flat}) {
        PcxImage image;
        std::string why;
        if (decode_pcx(file, layout, image, why)) {
            if (image.width < 1 || image.width > 320 || image.height < 1 || image.height > 200 ||
                image.pixels.size() != static_cast<std::size_t>(image.width * image.height * image.channels))
                __builtin_trap();
        } else if (why.empty()) {
            __builtin_trap();
        }
    }
    return 0;
}
