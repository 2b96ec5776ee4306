// The exporter's batch list file, read against a small archive.
#include "fuzz/fuzz_archive.h"
#include "fuzz/fuzz_sandbox.h"
#include "wadout/wadout.h"

using namespace wad;
using namespace wad::wadout;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_in_sandbox([&](FuzzSandbox& box) {
        box.write("a.wad", archive_image({{"PLAYPAL", "abc"}, {"E1M1", ""}, {"THINGS", "0123456789"}, {"X", "y"}}));
        box.write("list.txt", data, size);
        box.run(run_wadout, {"a.wad", "@list.txt"});
    });
}
