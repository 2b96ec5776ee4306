// A map raw entry file (section table and data), stored as a map.
#include "fuzz/fuzz_archive.h"
#include "fuzz/fuzz_sandbox.h"
#include "wadput/wadput.h"

using namespace wad;
using namespace wad::wadput;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_in_sandbox([&](FuzzSandbox& box) {
        box.write("M.DRI", data, size);
        box.write("batch.txt", "M,*\r\n");
        box.run(run_wadput, {"-n", "batch.txt", "new.wad"});
    });
}
