// A PNG image converted by rawgen: as a picture by its picture header file,
// and on its own (a picture by a grAb chunk, else a flat), with a palette
// file so that every colour is mapped.
#include "fuzz/fuzz_sandbox.h"
#include "rawgen/rawgen.h"

using namespace wad;
using namespace wad::rawgen;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_in_sandbox([&](FuzzSandbox& box) {
        std::string palette;
        for (int i = 0; i < 768; ++i) palette.push_back(static_cast<char>(i * 37));
        box.write("wadout.pal", palette);
        box.write("IMAGE.PNG", data, size);
        box.write("IMAGE.dgh", "2,2,1,-1\r\n");
        box.write("OTHER.png", data, size);
        box.run(run_rawgen, {}, "Y\n");
    });
}
