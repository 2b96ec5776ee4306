// A PCX image without a picture header file, converted as a flat.
#include "fuzz/fuzz_sandbox.h"
#include "rawgen/rawgen.h"

using namespace wad;
using namespace wad::rawgen;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_in_sandbox([&](FuzzSandbox& box) {
        box.write("IMAGE.PCX", data, size);
        box.run(run_rawgen, {}, "Y\n");
    });
}
