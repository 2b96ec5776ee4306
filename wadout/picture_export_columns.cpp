// Posts are read as top row, length, a skipped byte, the pixels and another
// skipped byte, until a top row of 255 ends the column.
#include "wadout/picture_export_columns.h"

#include <algorithm>

namespace wad::wadout {

namespace {
constexpr std::size_t kSmallestWindow = 64 * 1024;
constexpr std::size_t kLargestWindow = 1024 * 1024;  // keeps memory small for huge entries
constexpr int kColumnEnd = 255;
}  // namespace

// The capacity is raised to at least 1, since a block of 0 bytes could never hold the byte asked
// for.
ArchiveWindow::ArchiveWindow(InputFile& archive, std::int64_t start, std::size_t capacity)
    : archive_(archive), block_(std::max<std::size_t>(capacity, 1)) {
    load(start);
}

// The new block begins at the requested position, so its first byte is the answer. Emptying the
// window first means a failed load leaves no stale bytes for at() to serve.
int ArchiveWindow::load(std::int64_t position) {
    filled_ = 0;
    start_ = position;
    if (position < 0 || !archive_.seek(position)) return -1;
    filled_ = archive_.read(block_.data(), block_.size());
    return filled_ > 0 ? block_[0] : -1;
}

// On failure, out keeps the bytes copied before the file ended.
bool ArchiveWindow::copy(std::int64_t position, std::uint8_t* out, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        const int byte = at(position + static_cast<std::int64_t>(k));
        if (byte < 0) return false;
        out[k] = static_cast<std::uint8_t>(byte);
    }
    return true;
}

std::size_t picture_window_size(std::int32_t entry_size) {
    if (entry_size <= 0) return kSmallestWindow;
    // An entry of 4096 bytes gets 65536, one of 3000000 gets 1048576.
    return std::clamp(static_cast<std::size_t>(entry_size), kSmallestWindow, kLargestWindow);
}

bool decode_picture_columns(ArchiveWindow& window, const std::vector<std::int64_t>& columns, BandedImage& image) {
    for (std::size_t x = 0; x < columns.size(); ++x) {
        std::int64_t at = columns[x];
        while (true) {
            const int top = window.at(at);
            if (top < 0) return false;
            if (top == kColumnEnd) break;
            const int length = window.at(at + 1);
            if (length < 0 || window.at(at + 2) < 0) return false;
            for (int k = 0; k < length; ++k) {
                const int value = window.at(at + 3 + k);
                if (value < 0) return false;
                // put() drops pixels outside the image.
                image.put(static_cast<int>(x), top + k, static_cast<std::uint8_t>(value));
            }
            // The closing skipped byte is unused but must exist, or the post counts as cut short.
            if (window.at(at + 3 + length) < 0) return false;
            // With a post at 100 and length 5, pixels fill 103 to 107, 108 is skipped and the next
            // post starts at 109. Even a length of 0 advances by 4, so the loop ends.
            at += 4 + length;
        }
    }
    return true;
}

}  // namespace wad::wadout
