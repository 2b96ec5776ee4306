// The records of a WAD archive: the 12-byte header, the 16-byte directory
// record and the 8-byte entry name, with their encoding. Shared by the
// exporter (which reads archives) and the importer (which reads and writes).
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/little_endian.h"

namespace wad {

// The 8-byte name field. In memory a name is the field's characters up to
// the first NUL (all 8 when there is none).
struct EntryName {
    std::array<std::uint8_t, 8> field{};

    static EntryName from_text(std::string_view text);  // cut to 8, NUL-filled
    std::string text() const;
    // The same characters, viewed in the field.
    std::string_view view() const;
    bool empty() const { return field[0] == 0; }
    bool operator==(const EntryName&) const = default;

    // The name as one number, for the walks that test every record of a
    // directory: its characters up to the first NUL, the first in the lowest
    // byte, and zero bytes after them. Names are equal when their keys are.
    std::uint64_t key() const { return key_of_field(field.data()); }
    // The same of the 8 bytes of a name field where they lie in a record.
    static std::uint64_t key_of_field(const std::uint8_t* bytes) {
        const std::uint64_t value = le::u64(bytes);
        // The lowest byte this marks is the first NUL (a borrow can mark
        // only bytes above a NUL).
        const std::uint64_t nul = (value - 0x0101010101010101ull) & ~value & 0x8080808080808080ull;
        if (nul == 0) return value;
        const int length = std::countr_zero(nul) / 8;
        return length == 0 ? 0 : value & (~std::uint64_t{0} >> (64 - 8 * length));
    }
    // The key of a name given as text; 0 for text that is empty, longer than
    // 8 or holds a NUL (0 is the empty name's, which ends a directory).
    static constexpr std::uint64_t key_of(std::string_view text) {
        if (text.empty() || text.size() > 8) return 0;
        std::uint64_t key = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\0') return 0;
            key |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
        }
        return key;
    }
};

struct WadHeader {
    static constexpr std::size_t kSize = 12;

    std::array<std::uint8_t, 4> identification{};
    std::int32_t entry_count = 0;
    std::int32_t directory_position = 0;

    // Bytes 1 to 3 must be "WAD"; byte 0 tells IWAD from PWAD and is not checked.
    static bool has_wad_signature(const std::uint8_t* first_four);
    static WadHeader decode(const std::uint8_t* bytes);
    void encode(std::uint8_t* bytes) const;
};

struct WadEntry {
    static constexpr std::size_t kSize = 16;
    static constexpr std::size_t kNameOffset = 8;  // the name field's place in a record

    std::int32_t position = 0;
    std::int32_t size = 0;
    EntryName name;

    static WadEntry decode(const std::uint8_t* bytes);
    void encode(std::uint8_t* bytes) const;

    // Where the entry's data lies against an archive of this size: inside
    // it (an empty entry always is), a negative size, or past its end.
    enum class Extent { inside, negative_size, past_end };
    Extent extent(std::int64_t archive_size) const {
        if (size < 0) return Extent::negative_size;
        if (size > 0 && (position < 0 || static_cast<std::int64_t>(position) + size > archive_size))
            return Extent::past_end;
        return Extent::inside;
    }
};

}  // namespace wad
