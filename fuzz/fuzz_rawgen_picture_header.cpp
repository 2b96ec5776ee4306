// The picture header line, beside a valid 2 x 2 PCX image.
#include "fuzz/fuzz_sandbox.h"
#include "rawgen/rawgen.h"

using namespace wad;
using namespace wad::rawgen;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_in_sandbox([&](FuzzSandbox& box) {
        std::string pcx(128, 0);
        // The maxima at offsets 8 and 10 are inclusive, so 1 over a minimum of 0 gives 2.
        pcx[0] = 10; pcx[1] = 5; pcx[2] = 1; pcx[3] = 8; pcx[8] = 1; pcx[10] = 1; pcx[65] = 1; pcx[68] = 1;
        // 0xC2 is a run of two, giving pixels 1, 2, 0xF7, 0xF7.
        pcx += std::string("\x01\x02\xC2\xF7", 4);
        box.write("IMAGE.PCX", pcx);
        box.write("IMAGE.DGH", data, size);
        box.run(run_rawgen, {}, "Y\n");
    });
}
