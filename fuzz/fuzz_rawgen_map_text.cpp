// A text map file, through the map reader and its data string scanner.
#include "fuzz/fuzz_sandbox.h"
#include "rawgen/rawgen.h"

using namespace wad;
using namespace wad::rawgen;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_in_sandbox([&](FuzzSandbox& box) {
        box.write("MAP01.MAP", data, size);
        box.run(run_rawgen, {}, "Y\n");
    });
}
