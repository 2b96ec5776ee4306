// The importer's batch file, with a few raw entry files present.
#include "fuzz/fuzz_archive.h"
#include "fuzz/fuzz_sandbox.h"
#include "wadput/wadput.h"

using namespace wad;
using namespace wad::wadput;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_in_sandbox([&](FuzzSandbox& box) {
        box.write("A.DRI", "abcd");
        // The count and fill constructor gives 80 NUL bytes, where a literal would end at its
        // first NUL.
        box.write("M.DRI", std::string(80, 0));
        box.write("batch.txt", data, size);
        box.write("src.wad", archive_image({{"A", "1"}, {"E1M1", ""}, {"THINGS", "0123456789"}}));
        box.run(run_wadput, {"-n", "batch.txt", "new.wad"});
        // The same list runs again over src.wad, with its own output name so new.wad is left
        // alone.
        box.run(run_wadput, {"-r", "batch.txt", "src.wad", "r.wad"});
    });
}
