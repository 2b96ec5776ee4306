// A PCX image with a picture header file, converted as a picture.
#include "fuzz/fuzz_sandbox.h"
#include "rawgen/rawgen.h"

using namespace wad;
using namespace wad::rawgen;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_in_sandbox([&](FuzzSandbox& box) {
        box.write("IMAGE.PCX", data, size);
        box.write("IMAGE.dgh", "2,2,1,-1\r\n");
        box.run(run_rawgen, {}, "Y\n");
    });
}
