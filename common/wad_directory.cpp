// The WAD header check and the directory walk through a block buffer of its
// own.
#include "common/wad_directory.h"

#include <algorithm>

namespace wad {

// Checks an archive's header, then hands out its directory records one at a time. The header's
// count and position seed the walk, which decodes from a buffer that is refilled when less than
// one record is left in it. Each refill seeks to the walk's own offset, so other reads of the same
// file may come between calls. Peeking leaves buffer and count alone.
std::optional<WadHeader> read_wad_header(InputFile& archive) {
    std::uint8_t bytes[WadHeader::kSize] = {};
    archive.seek(0);
    const std::size_t got = archive.read(bytes, sizeof bytes);
    // A file shorter than the header counts as no archive at all.
    if (got < sizeof bytes || !WadHeader::has_wad_signature(bytes)) return std::nullopt;
    return WadHeader::decode(bytes);
}

namespace {
// At 16 bytes a record, a full block is 32768 bytes.
constexpr std::size_t kRecordsPerBlock = 2048;
}

std::optional<DirectoryDamage> directory_damage(const WadHeader& header, std::int64_t file_size) {
    if (header.entry_count < 0) return DirectoryDamage::negative_count;
    // The position matters only when there are entries. In a 100-byte file, position 100 is
    // refused, while 99 passes and the walk then finds the directory truncated.
    if (header.entry_count > 0 && (header.directory_position < 0 || header.directory_position >= file_size))
        return DirectoryDamage::past_the_end;
    return std::nullopt;
}

DirectoryWalk::DirectoryWalk(InputFile& archive, const WadHeader& header)
    : archive_(archive),
      entry_count_(header.entry_count),
      directory_position_(header.directory_position),
      next_offset_(header.directory_position) {
    if (next_offset_ < 0 && entry_count_ > 0) ended_ = truncated_ = true;
}

bool DirectoryWalk::fill() {
    const std::int64_t remaining = static_cast<std::int64_t>(entry_count_) - index_;
    const auto records = static_cast<std::size_t>(
        std::min<std::int64_t>(remaining, static_cast<std::int64_t>(kRecordsPerBlock)));
    block_.resize(records * WadEntry::kSize);
    if (!archive_.seek(next_offset_)) return false;
    block_read_ = archive_.read(block_.data(), block_.size());
    block_used_ = 0;
    next_offset_ += static_cast<std::int64_t>(block_read_);
    // A block cut short still counts while it holds one whole record; a partial record at its end
    // makes a later fill fail.
    return block_read_ >= WadEntry::kSize;
}

std::optional<WadEntry> DirectoryWalk::next() {
    if (ended_ || index_ >= entry_count_) return std::nullopt;
    if (block_read_ - block_used_ < WadEntry::kSize && !fill()) {
        ended_ = truncated_ = true;
        return std::nullopt;
    }
    WadEntry entry = WadEntry::decode(block_.data() + block_used_);
    block_used_ += WadEntry::kSize;
    // The index stays put here, so index() still names the last record returned.
    if (entry.name.empty()) {
        ended_ = true;
        return std::nullopt;
    }
    ++index_;
    return entry;
}

std::optional<WadEntry> DirectoryWalk::peek(std::int32_t ahead) {
    // After three next() calls index_ is 3, so peek(1) reads record 3, 48 bytes into the
    // directory.
    const std::int64_t index = static_cast<std::int64_t>(index_) - 1 + ahead;
    if (index < 0 || index >= entry_count_ || directory_position_ < 0) return std::nullopt;
    std::uint8_t bytes[WadEntry::kSize];
    const std::int64_t at = directory_position_ + index * static_cast<std::int64_t>(WadEntry::kSize);
    if (archive_.read_at(bytes, sizeof bytes, at) != static_cast<long>(sizeof bytes)) return std::nullopt;
    WadEntry entry = WadEntry::decode(bytes);
    if (entry.name.empty()) return std::nullopt;
    return entry;
}

}  // namespace wad
