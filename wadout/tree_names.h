// The file names of a whole archive's tree: each entry's file lies in the
// folder of its kind under a name made from the entry's, its unsafe
// characters replaced by '!'. Names that meet in one file name (VILE[1,
// VILE\1 and VILE]1, a repeated name, names that differ only in case) get
// "~2", "~3", ... in the order the directory holds them; no entry's own
// name gives '~', so these never meet another.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/wad_records.h"

namespace wad::wadout {

enum class TreeFolder { sprites, patches, flats, graphics, sounds, music, maps, lumps };
inline constexpr std::size_t kTreeFolders = 8;

const char* tree_folder_name(TreeFolder folder);

class TreeNames {
public:
    // "sprites/VILE!1~2": the folder and a base name no other entry of the
    // run has in that folder (without regard to case).
    std::string stem(TreeFolder folder, const EntryName& name);

private:
    // How many entries of the folder took this name before; 0 the first
    // time. Each name taken is kept as its 8-byte key, in a sorted run and a
    // short unsorted tail merged into it now and then, so an archive of
    // hundreds of thousands of entries costs a megabyte or two.
    std::uint32_t take(std::size_t folder, std::uint64_t key);

    struct Taken {
        std::vector<std::uint64_t> sorted;
        std::vector<std::uint64_t> tail;
    };
    Taken taken_[kTreeFolders];
    // The names taken more than once, by folder and key: their count.
    std::unordered_map<std::uint64_t, std::uint32_t> repeated_[kTreeFolders];
};

}  // namespace wad::wadout
