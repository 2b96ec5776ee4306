// Attribute and name conversion of text map records.
#include "rawgen/map_fields.h"

namespace wad::rawgen {

// Turns the text fields of a map record into fixed-size binary values, accepting short and
// overlong text without an error.
std::uint16_t attribute_bits(std::string_view text) {
    std::uint16_t bits = 0;
    // "101" gives 0xA000: characters that are missing leave their bits clear.
    for (std::size_t k = 0; k < text.size() && k < 16; ++k)
        if (text[k] == '1') bits = static_cast<std::uint16_t>(bits | (1u << (15 - k)));
    return bits;
}

std::array<std::uint8_t, 8> name_field(std::string_view text) {
    std::array<std::uint8_t, 8> field{};
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // A name of eight characters fills the field, leaving no terminating zero.
    for (std::size_t i = 0; i < text.size() && i < field.size(); ++i) field[i] = static_cast<std::uint8_t>(text[i]);
    return field;
}

}  // namespace wad::rawgen
