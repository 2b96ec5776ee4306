// Reads an input file through a block buffer of its own: single bytes for
// the PCX decoder and line pieces of bounded length for the text readers,
// without one library call per byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/files.h"

namespace wad::rawgen {

class BlockReader {
public:
    explicit BlockReader(InputFile& file);

    // The next byte, or -1 at the end of the file.
    int next() {
        if (position_ == filled_ && !refill()) return -1;
        return block_[position_++];
    }

    // Up to `count` bytes into `out`; returns how many arrived.
    std::size_t read(std::uint8_t* out, std::size_t count);

    // The next line piece as a line reader with a buffer of max_chars + 1
    // would give it: characters up to and including the next LF, at most
    // max_chars of them (a longer line is left for the following calls).
    // Nothing at the end of the file. The text stops at a NUL byte, as a
    // C string does.
    std::optional<std::string> line_piece(std::size_t max_chars);
    // The same into a string the caller keeps, so its room is reused; false
    // at the end of the file.
    bool line_piece(std::size_t max_chars, std::string& piece);

private:
    bool refill();

    InputFile& file_;
    std::vector<std::uint8_t> block_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
};

}  // namespace wad::rawgen
