// The importer batch file: lines FILE,ENTRY pairing a raw entry file (base
// name, ".DRI" added when it is opened) with the entry name it is stored
// under. Read into a table in file order, duplicates kept, case unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/files.h"

namespace wad::wadput {

struct BatchLine {
    std::string file;   // 1 to 8 characters
    std::string entry;  // 1 to 8 characters; a leading '*' marks a map raw entry file

    // The raw entry file the line names: FILE with ".DRI" appended, opened
    // as it stands, relative to the current directory.
    std::string raw_entry_file() const { return file + ".DRI"; }
};

using BatchTable = std::vector<BatchLine>;

inline constexpr std::size_t kMaxBatchLines = 2500;
inline constexpr std::size_t kMaxBatchField = 8;
inline constexpr std::size_t kBatchPieceLength = 99;

// Cuts trailing blanks (bytes that are at most 32 as signed 8-bit values:
// controls, space and 0x80 to 0xFF). The first character always stays.
void right_trim(std::string& text);

// Reads the list until the file ends, a line holds no comma, or a line's
// FILE field is empty. Throws "Data error in batch file" for an empty ENTRY
// or a field longer than 8 characters, and refuses more than 2500 lines.
BatchTable read_batch_table(InputFile& batch);

}  // namespace wad::wadput
