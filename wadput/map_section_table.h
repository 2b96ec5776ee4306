// The 80-byte table at the start of a map raw entry file: ten positions,
// then ten lengths (unsigned 32-bit), one slot per map entry name in the
// fixed order THINGS, LINEDEFS, ... BLOCKMAP. A length of 0 means no entry.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/files.h"

namespace wad::wadput {

struct MapSectionTable {
    static constexpr std::size_t kSize = 80;
    static constexpr std::size_t kSlots = 10;

    std::array<std::uint32_t, kSlots> positions{};
    std::array<std::uint32_t, kSlots> lengths{};

    // Reads the table from the file's start; nothing when the file is shorter.
    static std::optional<MapSectionTable> read(InputFile& file);

    // The first slot whose data does not lie inside a file of that size.
    std::optional<std::size_t> first_slot_past(std::int64_t file_size) const;
};

}  // namespace wad::wadput
