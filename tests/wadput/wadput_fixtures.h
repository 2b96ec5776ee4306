// Fixtures shared by the importer's tests: the usage text, map raw entry
// files, and a compact view of an archive's directory for comparisons.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"
#include "tests/support/wad_reader.h"


namespace wadput_test {

inline const std::string kUsage =
    "WADPUT - DOOM WAD resource import utility 1.1\n"
    "\n"
    "Usage: WADPUT -r <Batch File> <WAD File> <New WAD File>\n"
    "       WADPUT -a <Batch File> <WAD File> <New WAD File>\n"
    "       WADPUT -n <Batch File> <New WAD File>\n"
    "       WADPUT -b <Manifest> <New WAD File>\n"
    "\n"
    "         Please see WADPUT.DOC for more information.\n"
    "\n";

inline const char* const kSectionNames[10] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                              "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP"};

// A map raw entry file: the 80-byte table, then the data of the given slots
// in the order listed (which need not be the table's order).
inline std::string map_raw_file(const std::vector<std::pair<int, std::string>>& sections) {
    unsigned long positions[10] = {};
    unsigned long lengths[10] = {};
    std::string data;
    for (const auto& [slot, bytes] : sections) {
        positions[slot] = 80 + data.size();
        lengths[slot] = bytes.size();
        data += bytes;
    }
    std::string table;
    for (unsigned long position : positions) table += u32le(position);
    for (unsigned long length : lengths) table += u32le(length);
    return table + data;
}

// "NAME:size" per record, for short comparisons of a directory.
inline std::vector<std::string> directory_of(const ReadWad& wad) {
    std::vector<std::string> names;
    for (const auto& record : wad.records) names.push_back(record.name + ":" + std::to_string(record.size));
    return names;
}

// Every record's data lies from byte 12 on, in directory order, without
// gaps, and the directory follows the data directly.
inline void expect_packed_layout(const ReadWad& wad) {
    std::int64_t end = 12;
    for (const auto& record : wad.records) {
        // A map marker has position 0; any other entry starts at the data's end.
        if (record.size == 0) {
            EXPECT_TRUE(record.position == 0 || record.position == end) << record.name;
        }
        if (record.size > 0) {
            EXPECT_EQ(record.position, end) << record.name;
            end += record.size;
        }
    }
    EXPECT_EQ(wad.directory_position, end);
    EXPECT_EQ(static_cast<std::int64_t>(wad.bytes.size()), end + 16 * static_cast<std::int64_t>(wad.records.size()));
    EXPECT_EQ(wad.entry_count, static_cast<std::int32_t>(wad.records.size()));
}

}  // namespace wadput_test
