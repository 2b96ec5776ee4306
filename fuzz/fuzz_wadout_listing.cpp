// The archive's header and directory, through the listing (file and screen).
#include "fuzz/fuzz_sandbox.h"
#include "wadout/wadout.h"

using namespace wad;
using namespace wad::wadout;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_in_sandbox([&](FuzzSandbox& box) {
        box.write("a.wad", data, size);
        box.run(run_wadout, {"-ldir.txt", "a.wad"});
        box.run(run_wadout, {"-l", "-m", "a.wad", "T"}, "\n\nq\n");
    });
}
