// One pass over the directory for each lookup, past the records of other names.
#include "wadout/archive_lookups.h"

#include "common/wad_directory.h"

namespace wad::wadout {

namespace {

// The last record named `key` that `accepted` takes.
template <typename Accepted>
std::optional<WadEntry> last_entry(InputFile& archive, const WadHeader& header, std::uint64_t key,
                                   Accepted&& accepted) {
    // Overwritten by each later match, so the last one wins; a match that `accepted` refuses
    // leaves the earlier one in place.
    std::optional<WadEntry> found;
    DirectoryWalk walk(archive, header);
    while (true) {
        walk.pass_over([key](std::uint64_t other) { return other != key; });
        const auto entry = walk.next();
        if (!entry) break;
        // The key is compared again, so the result does not rest on where the skipping stopped.
        if (entry->name.key() == key && accepted(*entry)) found = entry;
    }
    return found;
}

}  // namespace

// Size and extent are tested during the walk, so a damaged or short last PLAYPAL falls back to an
// earlier usable one.
std::optional<Palette> archive_palette(InputFile& archive, const WadHeader& header) {
    const std::int64_t archive_size = archive.size();
    const auto found = last_entry(archive, header, EntryName::key_of("PLAYPAL"), [&](const WadEntry& entry) {
        // The signed cast keeps a negative size from comparing as a huge unsigned one.
        return entry.size >= static_cast<std::int32_t>(sizeof(Palette)) &&
               entry.extent(archive_size) == WadEntry::Extent::inside;
    });
    if (!found) return std::nullopt;
    Palette palette{};
    if (archive.read_at(palette.data(), palette.size(), found->position) != static_cast<long>(palette.size()))
        return std::nullopt;
    return palette;
}

std::optional<std::vector<std::uint8_t>> archive_pnames(InputFile& archive, const WadHeader& header) {
    // Takes the last PNAMES unconditionally: if it lies outside the archive, no earlier one is
    // tried.
    const auto found = last_entry(archive, header, EntryName::key_of("PNAMES"), [](const WadEntry&) { return true; });
    if (!found || found->extent(archive.size()) != WadEntry::Extent::inside) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(found->size));
    // An entry of size 0 needs no read and gives an empty vector, which differs from nothing
    // found.
    if (!bytes.empty() &&
        archive.read_at(bytes.data(), bytes.size(), found->position) != static_cast<long>(bytes.size()))
        return std::nullopt;
    return bytes;
}

}  // namespace wad::wadout
