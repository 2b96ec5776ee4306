// The records of a WAD archive: the 12-byte header, the 16-byte directory
// record and the 8-byte entry name, with their encoding. Shared by the
// exporter (which reads archives) and the importer (which reads and writes).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace wad {

// The 8-byte name field. In memory a name is the field's characters up to
// the first NUL (all 8 when there is none).
struct EntryName {
    std::array<std::uint8_t, 8> field{};

    static EntryName from_text(std::string_view text);  // cut to 8, NUL-filled
    std::string text() const;
    bool empty() const { return field[0] == 0; }
    bool operator==(const EntryName&) const = default;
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

    std::int32_t position = 0;
    std::int32_t size = 0;
    EntryName name;

    static WadEntry decode(const std::uint8_t* bytes);
    void encode(std::uint8_t* bytes) const;
};

}  // namespace wad
