// The palette file that the fuzz targets' -c runs need.
#include "fuzz/fuzz_archive.h"

using namespace wad;

std::string sample_palette() {
    std::string palette;
    for (int i = 0; i < 768; ++i) palette.push_back(static_cast<char>(i * 37));
    return palette;
}
