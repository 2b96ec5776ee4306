// The batch list file of a batch run (@file): read in pieces of at most 19
// characters, each piece trimmed at its end and kept as one upper-case name.
#pragma once

#include <string>
#include <vector>

namespace wad::wadout {

// Reads the names of the batch list file; fails with the message of the
// first fault (cannot open, a name over 8 characters, no names, too many).
std::vector<std::string> read_batch_list(const std::string& path);

}  // namespace wad::wadout
