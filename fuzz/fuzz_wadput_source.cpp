// A source archive, copied with entries replaced and appended.
#include "fuzz/fuzz_archive.h"
#include "fuzz/fuzz_sandbox.h"
#include "wadput/wadput.h"

using namespace wad;
using namespace wad::wadput;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_in_sandbox([&](FuzzSandbox& box) {
        box.write("A.DRI", "abcd");
        // Both lines name A, so the single A.DRI serves two entries.
        box.write("batch.txt", "A,THINGS\r\nA,PLAYPAL\r\n");
        box.write("src.wad", data, size);
        box.run(run_wadput, {"-r", "batch.txt", "src.wad", "r.wad"});
        // The sandbox is emptied only between inputs, so this run reads src.wad as the first run
        // left it.
        box.run(run_wadput, {"-a", "batch.txt", "src.wad", "a.wad"});
    });
}
