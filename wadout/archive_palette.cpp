// Finds the archive's last PLAYPAL entry and reads its first 768 bytes.
#include "wadout/archive_palette.h"

#include "common/wad_directory.h"

namespace wad::wadout {

// Walks the whole directory before reading any colours, so each later PLAYPAL that fits replaces
// the one before; a later one that is too short or runs outside the archive leaves the earlier
// choice standing.
std::optional<Palette> archive_palette(InputFile& archive, const WadHeader& header) {
    static constexpr std::uint64_t kPlaypal = EntryName::key_of("PLAYPAL");
    const std::int64_t archive_size = archive.size();
    std::optional<WadEntry> found;
    DirectoryWalk walk(archive, header);
    while (true) {
        walk.pass_over([](std::uint64_t key) { return key != kPlaypal; });
        const auto entry = walk.next();
        if (!entry) break;
        // The cast keeps the comparison signed: a size of -1 fails here instead of converting to a
        // huge unsigned number.
        if (entry->name.key() == kPlaypal && entry->size >= static_cast<std::int32_t>(sizeof(Palette)) &&
            entry->extent(archive_size) == WadEntry::Extent::inside)
            found = entry;
    }
    if (!found) return std::nullopt;
    Palette palette{};
    // A short read gives nothing, not a palette whose tail is still zero.
    if (archive.read_at(palette.data(), palette.size(), found->position) != static_cast<long>(palette.size()))
        return std::nullopt;
    return palette;
}

}  // namespace wad::wadout
