// One map whose ten entries are cut from the fuzz data (the first ten bytes
// give their sizes), exported as a text map file.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/map_format.h"
#include "fuzz/fuzz_archive.h"
#include "fuzz/fuzz_sandbox.h"
#include "wadout/wadout.h"

using namespace wad;
using namespace wad::wadout;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_in_sandbox([&](FuzzSandbox& box) {
        std::vector<std::pair<std::string, std::string>> entries = {{"MAP01", ""}};
        const std::size_t table = std::min<std::size_t>(size, 10);
        std::size_t at = table;
        for (std::size_t k = 0; k < 10; ++k) {
            const std::size_t want = k < table ? data[k] * 4u + 1 : 0;
            const std::size_t take = std::min(want, size - at);
            entries.emplace_back(std::string(kMapSectionFormats[k].name),
                                 std::string(reinterpret_cast<const char*>(data + at), take));
            at += take;
        }
        entries.emplace_back("NEXT", "x");
        box.write("a.wad", archive_image(entries));
        box.run(run_wadout, {"a.wad", "MAP01"});
    });
}
