// A whole archive through the entry walk: every entry named in a batch list,
// exported raw and converted, and the sections exported by prefix.
#include <string>

#include "common/files.h"
#include "common/wad_directory.h"
#include "fuzz/fuzz_archive.h"
#include "fuzz/fuzz_sandbox.h"
#include "wadout/wadout.h"

using namespace wad;
using namespace wad::wadout;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_in_sandbox([&](FuzzSandbox& box) {
        box.write("a.wad", data, size);
        box.write("wadout.pal", sample_palette());
        std::string list;
        if (auto archive = InputFile::open("a.wad")) {
            if (auto header = read_wad_header(*archive)) {
                DirectoryWalk walk(*archive, *header);
                for (int n = 0; n < 64; ++n) {
                    auto entry = walk.next();
                    if (!entry) break;
                    list += entry->name.text() + "\r\n";
                }
            }
        }
        box.write("list.txt", list);
        box.run(run_wadout, {"a.wad", "@list.txt"});
        box.run(run_wadout, {"-c", "a.wad", "@list.txt"});
        box.run(run_wadout, {"-c", "-m", "a.wad", "S_"});
        box.run(run_wadout, {"-c", "-m", "-t", "a.wad", "F_"});
    });
}
