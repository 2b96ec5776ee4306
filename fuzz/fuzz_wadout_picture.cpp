// One picture entry inside the sprite section, exported as PCX with its picture header file.
#include "fuzz/fuzz_archive.h"
#include "fuzz/fuzz_sandbox.h"
#include "wadout/wadout.h"

using namespace wad;
using namespace wad::wadout;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_in_sandbox([&](FuzzSandbox& box) {
        const std::string entry(reinterpret_cast<const char*>(data), size);
        box.write("a.wad", archive_image({{"S_START", ""}, {"TROOA1", entry}, {"S_END", ""}}));
        box.write("wadout.pal", sample_palette());
        box.run(run_wadout, {"-c", "a.wad", "TROOA1"});
    });
}
