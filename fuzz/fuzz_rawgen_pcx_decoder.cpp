// The PCX decoder alone, in both layouts, on the fuzzer's bytes.
#include <span>

#include "common/banded_image.h"
#include "common/pcx_format.h"

using namespace wad;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    for (PcxLayout layout : {PcxLayout::Picture, PcxLayout::Flat}) {
        BandedImage image;
        if (decode_pcx(file, layout, image)) {
            if (image.width() < 1 || image.width() > 320 || image.height() < 1 || image.height() > 200)
                __builtin_trap();
        }
    }
    return 0;
}
