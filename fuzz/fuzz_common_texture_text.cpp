// The texture text codec on the fuzzer's bytes. The first two bytes give the
// length of a PNAMES entry that follows; the rest is a TEXTUREn entry. What
// decodes as text must encode back to the same bytes, through the names its
// PNAMES text gives; the whole input as a texture text and as a PNAMES text
// is read without any fault (an error in the text is a Failure).
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/texture_text.h"

using namespace wad;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view whole(reinterpret_cast<const char*>(data), size);
    try {
        std::vector<std::string> names;
        texture_from_text(whole, "TEXTURE1.TXT", names);
    } catch (const Failure&) {
    }
    try {
        pnames_from_text(whole, "PNAMES.TXT");
    } catch (const Failure&) {
    }
    if (size < 2) return 0;
    const std::size_t pnames_size = std::min<std::size_t>(size - 2, data[0] | (data[1] << 8));
    const std::vector<std::uint8_t> pnames(data + 2, data + 2 + pnames_size);
    const std::vector<std::uint8_t> textures(data + 2 + pnames_size, data + size);

    std::vector<std::string> names;
    std::optional<std::vector<std::uint8_t>> archive_pnames;
    if (const auto pnames_text = pnames_to_text(pnames)) {
        const PnamesBuild back = pnames_from_text(*pnames_text, "PNAMES.TXT");
        if (back.bytes != pnames) __builtin_trap();
        names = back.names;
        archive_pnames = pnames;
    }
    if (const auto text = texture_to_text(textures, archive_pnames)) {
        const TextureBuild back = texture_from_text(*text, "TEXTURE1.TXT", names);
        if (back.bytes != textures || !back.appended.empty()) __builtin_trap();
    }
    return 0;
}
