// The PCX decoder alone, in both modes, reading from a file.
#include "common/banded_image.h"
#include "common/files.h"
#include "fuzz/fuzz_sandbox.h"
#include "rawgen/pcx_decoder.h"

using namespace wad;
using namespace wad::rawgen;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& box = fuzz_sandbox();
    box.write("in.pcx", data, size);
    for (PcxMode mode : {PcxMode::Picture, PcxMode::Flat}) {
        auto file = InputFile::open("in.pcx");
        if (!file) return 0;
        BandedImage image;
        if (decode_pcx(*file, mode, image)) {
            if (image.width() < 1 || image.width() > 320 || image.height() < 1 || image.height() > 200)
                __builtin_trap();
        }
    }
    return 0;
}
