// The ten sections of a text map file: header text, format letters, slot in
// the map section table and the line printed when a section has been read.
#pragma once

#include <array>
#include <string_view>

namespace wad::rawgen {

enum class SectionText { None, Attributes, Names };

struct MapSection {
    std::string_view header;      // a line beginning with it starts the section
    std::string_view letters;     // format letters of a record line; empty: hex lines
    SectionText texts;            // what the text fields of a record hold
    int slot;                     // position in the map section table
    const char* message;          // printf format of the section's line
};

inline constexpr int kMapSlots = 10;

// In the order in which a line is tested against them.
inline constexpr std::array<MapSection, kMapSlots> kMapSections{{
    {"[THINGS]", "dddds", SectionText::Attributes, 0, "THINGS : %ld bytes\n"},
    {"[LINEDEFS]", "ddsdddd", SectionText::Attributes, 1, "LINEDEFS : %ld bytes\n"},
    {"[SIDEDEFS]", "ddsssd", SectionText::Names, 2, "SIDEDEFS : %ld bytes\n"},
    {"[VERTEXES]", "dd", SectionText::None, 3, "VERTEXES: %ld bytes\n"},
    {"[SSECTORS]", "dd", SectionText::None, 5, "SSECTORS: %ld bytes\n"},
    {"[SECTORS]", "ddssddd", SectionText::Names, 7, "SECTORS : %ld bytes\n"},
    {"[NODES]", "dddddddddddddd", SectionText::None, 6, "NODES: %ld bytes\n"},
    {"[BLOCKMAP]", "", SectionText::None, 9, "BLOCKMAP : %ld bytes\n"},
    {"[REJECT]", "", SectionText::None, 8, "REJECT : %ld bytes\n"},
    {"[SEGS]", "dddddd", SectionText::None, 4, "SEGS: %ld bytes\n"},
}};

inline constexpr std::string_view kMapEnd = "[END]";

}  // namespace wad::rawgen
