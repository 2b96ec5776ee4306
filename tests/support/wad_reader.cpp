// The tests' own archive reader, the file base names wadout gives entries,
// the sound test as the tests model it, and where the freedoom IWADs are
// installed.
#include "tests/support/wad_reader.h"

#include <cstdlib>

#include "tests/support/scratch.h"


namespace {
// Decodes raw archive bytes for the tests to check: read_wad_bytes walks the directory into
// records, and ReadWad::data later cuts an entry out of the kept copy. Fields are signed, so FF FF
// FF FF reads as -1; a negative count gives no loop pass, and negative offsets or positions are
// refused before they can index.
std::int32_t s32_at(const std::string& bytes, std::size_t offset) {
    return static_cast<std::int32_t>(u32le_at(bytes, offset));
}
}  // namespace

std::string ReadWad::data(const ReadRecord& record) const {
    if (record.size <= 0 || record.position < 0) return {};
    const auto start = static_cast<std::size_t>(record.position);
    // substr throws when the start is past the end, but merely shortens a size that runs over it.
    if (start > bytes.size()) return {};
    return bytes.substr(start, static_cast<std::size_t>(record.size));
}

ReadWad read_wad_bytes(const std::string& bytes) {
    ReadWad wad;
    wad.bytes = bytes;
    if (bytes.size() < 12) return wad;
    wad.identification = bytes.substr(0, 4);
    wad.entry_count = s32_at(bytes, 4);
    wad.directory_position = s32_at(bytes, 8);
    // 64-bit arithmetic keeps 16 * i from overflowing under a huge damaged count; the bounds check
    // then ends the loop.
    for (std::int64_t i = 0; i < wad.entry_count; ++i) {
        const std::int64_t offset = static_cast<std::int64_t>(wad.directory_position) + 16 * i;
        if (offset < 0 || offset + 16 > static_cast<std::int64_t>(bytes.size())) break;
        const auto at = static_cast<std::size_t>(offset);
        if (bytes[at + 8] == '\0') break;
        std::string name = bytes.substr(at + 8, 8);
        // An 8-character name has no NUL; find gives npos and the whole field stays.
        name = name.substr(0, name.find('\0'));
        wad.records.push_back({s32_at(bytes, at), s32_at(bytes, at + 4), name});
    }
    return wad;
}

ReadWad read_wad_file(const std::string& path) { return read_wad_bytes(read_file(path)); }

std::string file_base(const std::string& entry_name) {
    std::string base = entry_name;
    for (char& c : base)
        if (std::string("[]*\\:;/").find(c) != std::string::npos) c = '!';
    return base;
}

bool passes_sound_test(const std::string& data) {
    if (data.size() < 8 || data[0] != 3 || data[1] != 0) return false;
    // A count of 65,536 needs 65,544 bytes, while a count of 4 passes even with no samples
    // present.
    return (data[6] == 0 && data[7] == 0) || 8 + std::size_t{u32le_at(data, 4)} <= data.size();
}

std::string freedoom_path(const std::string& name) {
    for (const std::string dir : {"/usr/share/games/doom/", "/usr/share/doom/", "/usr/local/share/games/doom/"}) {
        if (file_exists(dir + name)) return dir + name;
    }
    return {};
}
