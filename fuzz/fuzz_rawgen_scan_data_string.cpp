// The data string scanner alone: the first byte chooses the format letters,
// the rest is the line.
#include <string>

#include "rawgen/scan_data_string.h"

using namespace wad;
using namespace wad::rawgen;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const formats[] = {"dddd", "dddds", "ddsdddd", "ddsssd", "dd", "dddddd",
                                          "dddddddddddddd", "ddssddd"};
    if (size == 0) return 0;
    const std::string letters = formats[data[0] % 8];
    const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto fields = scan_data_string(line, letters);
    if (!fields) return 0;
    if (fields->size() != letters.size()) __builtin_trap();
    for (const auto& field : *fields)
        if (field.text.size() > kFieldRoom) __builtin_trap();
    return 0;
}
