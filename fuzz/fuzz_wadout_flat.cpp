// One flat entry inside the flat section, exported as a PCX image.
#include "fuzz/fuzz_archive.h"
#include "fuzz/fuzz_sandbox.h"
#include "wadout/wadout.h"

using namespace wad;
using namespace wad::wadout;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_in_sandbox([&](FuzzSandbox& box) {
        const std::string entry(reinterpret_cast<const char*>(data), size);
        box.write("a.wad", archive_image({{"F_START", ""}, {"FLOOR", entry}, {"F_END", ""}}));
        box.write("wadout.pal", sample_palette());
        box.run(run_wadout, {"-c", "a.wad", "FLOOR"});
    });
}
