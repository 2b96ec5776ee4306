// The file names of a whole archive's tree: each entry's file lies in the
// folder of its kind under a name made from the entry's, its unsafe
// characters replaced by '!'. Names that meet in one file name (VILE[1,
// VILE\1 and VILE]1, a repeated name, names that differ only in case) get
// "~2", "~3", ... in the order the directory holds them; no entry's own
// name gives '~', so these never meet another.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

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
    // Per folder, by the upper-case safe name: how many entries took it.
    std::array<std::unordered_map<std::uint64_t, std::uint32_t>, kTreeFolders> taken_;
};

}  // namespace wad::wadout
