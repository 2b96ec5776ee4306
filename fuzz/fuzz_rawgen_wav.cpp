// A WAV file and a music file, converted to sound and music data.
#include "fuzz/fuzz_sandbox.h"
#include "rawgen/rawgen.h"

using namespace wad;
using namespace wad::rawgen;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_in_sandbox([&](FuzzSandbox& box) {
        box.write("SOUND.WAV", data, size);
        box.write("SONG.MUS", data, size);
        box.run(run_rawgen, {}, "Y\n");
    });
}
