// Decoding and checking a map raw entry file's section table.
#include "wadput/map_section_table.h"

#include "common/little_endian.h"

namespace wad::wadput {

std::optional<MapSectionTable> MapSectionTable::read(InputFile& file) {
    std::uint8_t bytes[kSize];
    if (!file.seek(0) || file.read(bytes, sizeof bytes) != sizeof bytes) return std::nullopt;
    MapSectionTable table;
    for (std::size_t k = 0; k < kSlots; ++k) {
        table.positions[k] = le::u32(bytes + 4 * k);
        // Lengths start at byte 40, right behind the ten 4-byte positions: slot 3 has its position
        // at byte 12 and its length at byte 52.
        table.lengths[k] = le::u32(bytes + 40 + 4 * k);
    }
    return table;
}

std::optional<std::size_t> MapSectionTable::first_slot_past(std::int64_t file_size) const {
    for (std::size_t k = 0; k < kSlots; ++k) {
        if (lengths[k] == 0) continue;
        // Widened before adding, since in 32 bits 0xFFFFFFF0 + 0x20 would wrap to 0x10 and pass.
        // Data ending exactly at file_size fits.
        const std::int64_t end = static_cast<std::int64_t>(positions[k]) + lengths[k];
        if (end > file_size) return k;
    }
    return std::nullopt;
}

}  // namespace wad::wadput
