// The block is reloaded only when a view falls outside it; large entries
// are read in pieces so that memory stays small.
#include "wadout/entry_window.h"

#include <algorithm>

namespace wad::wadout {

namespace {
constexpr std::size_t kSmallestWindow = kPictureHeaderSize;
constexpr std::size_t kLargestWindow = 1024 * 1024;  // keeps memory small for huge entries
}  // namespace

EntryWindow::EntryWindow(InputFile& archive, std::int64_t start, std::size_t capacity)
    : archive_(archive),
      start_(start),
      block_(std::make_unique_for_overwrite<std::uint8_t[]>(std::max<std::size_t>(capacity, 1))),
      capacity_(std::max<std::size_t>(capacity, 1)) {}

const std::uint8_t* EntryWindow::load(std::uint64_t offset, std::size_t count) {
    filled_ = 0;
    loaded_at_ = offset;
    const std::uint64_t position = static_cast<std::uint64_t>(start_) + offset;
    if (start_ < 0 || position > static_cast<std::uint64_t>(INT64_MAX)) return nullptr;
    if (capacity_ < count) {
        block_ = std::make_unique_for_overwrite<std::uint8_t[]>(count);
        capacity_ = count;
    }
    const long got = archive_.read_at(block_.get(), capacity_, static_cast<std::int64_t>(position));
    if (got <= 0) return nullptr;
    filled_ = static_cast<std::size_t>(got);
    return filled_ >= count ? block_.get() : nullptr;
}

std::size_t entry_window_size(std::int32_t entry_size) {
    if (entry_size <= 0) return kSmallestWindow;
    return std::clamp(static_cast<std::size_t>(entry_size), kSmallestWindow, kLargestWindow);
}

}  // namespace wad::wadout
