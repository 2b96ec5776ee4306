// Block-buffered reading of converter inputs.
#include "rawgen/block_reader.h"

#include <algorithm>
#include <cstring>

namespace wad::rawgen {

namespace {
// Serves bytes and bounded line pieces from a 64 KiB block, which is refilled once position_ has
// caught up with filled_. The calls share that position, so they can be mixed without losing or
// repeating a byte.
constexpr std::size_t kBlockSize = 1 << 16;
}

BlockReader::BlockReader(InputFile& file) : file_(file), block_(kBlockSize) {}

bool BlockReader::refill() {
    // Overwrites the block, so it may be called only when no unread bytes are left.
    position_ = 0;
    filled_ = file_.read(block_.data(), block_.size());
    return filled_ > 0;
}

std::size_t BlockReader::read(std::uint8_t* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        if (position_ == filled_ && !refill()) break;
        const std::size_t take = std::min(count - done, filled_ - position_);
        std::memcpy(out + done, block_.data() + position_, take);
        position_ += take;
        done += take;
    }
    return done;
}

std::optional<std::string> BlockReader::line_piece(std::size_t max_chars) {
    std::string piece;
    if (!line_piece(max_chars, piece)) return std::nullopt;
    return piece;
}

bool BlockReader::line_piece(std::size_t max_chars, std::string& piece) {
    piece.clear();
    bool any = false;
    while (piece.size() < max_chars) {
        if (position_ == filled_ && !refill()) break;
        const std::uint8_t* start = block_.data() + position_;
        // With max_chars 4, "abcdef\n" comes back as "abcd" and then "ef\n".
        const std::size_t available = std::min(filled_ - position_, max_chars - piece.size());
        const void* newline = std::memchr(start, '\n', available);
        const std::size_t take =
            newline ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(newline) - start) + 1 : available;
        piece.append(reinterpret_cast<const char*>(start), take);
        position_ += take;
        any = true;
        if (newline) break;
    }
    // Tests any, not piece.empty(), because a line that starts with a NUL gives an empty piece and
    // still returns true. The bytes after the NUL are already consumed.
    if (!any) return false;
    const std::size_t nul = piece.find('\0');
    if (nul != std::string::npos) piece.resize(nul);
    return true;
}

}  // namespace wad::rawgen
