// Reading an archive: the header check and the directory walk. The walk
// reads the directory in blocks of its own, so that reading an entry's data
// in between (which moves the file position) costs no extra directory reads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/files.h"
#include "common/wad_records.h"

namespace wad {

// Reads the 12-byte header; nothing when the file is not a WAD archive (bytes
// 1 to 3 are not "WAD", or the file ends before the 12 bytes).
std::optional<WadHeader> read_wad_header(InputFile& archive);

// What is wrong with a header's directory in a file of that size, where
// nothing of it could be read: a negative entry count, or records that
// would begin outside the file. Nothing for a directory that can be read
// (one cut short by the end of the file is read up to there).
enum class DirectoryDamage { negative_count, past_the_end };
std::optional<DirectoryDamage> directory_damage(const WadHeader& header, std::int64_t file_size);

// How many of these directory records, from the first, have a name (no NUL
// first) for which `passed_over(name_key)` holds. The records are read in
// place, with no more than their names.
template <class PassedOver>
std::size_t records_passed_over(const std::uint8_t* records, std::size_t count, PassedOver&& passed_over) {
    std::size_t passed = 0;
    while (passed < count && records[WadEntry::kNameOffset] != 0 &&
           passed_over(EntryName::key_of_field(records + WadEntry::kNameOffset))) {
        ++passed;
        records += WadEntry::kSize;
    }
    return passed;
}

class DirectoryWalk {
public:
    DirectoryWalk(InputFile& archive, const WadHeader& header);

    // The next record; nothing when the directory ends: the entry count is
    // reached, a record's name begins with NUL, or the file ends inside a
    // record.
    std::optional<WadEntry> next();

    // Passes over the records that follow while `passed_over(name_key)`
    // holds for them, with no more than their names read: a walk that acts
    // on few of the records of a large directory steps over the rest at
    // once. It stops where next() would end the directory, so next() then
    // ends it as it would have.
    template <class PassedOver>
    void pass_over(PassedOver&& passed_over) {
        while (!ended_ && index_ < entry_count_) {
            if (block_read_ - block_used_ < WadEntry::kSize && !fill()) {
                ended_ = truncated_ = true;
                return;
            }
            const std::size_t records = std::min<std::size_t>((block_read_ - block_used_) / WadEntry::kSize,
                                                              static_cast<std::size_t>(entry_count_ - index_));
            const std::size_t passed = records_passed_over(block_.data() + block_used_, records, passed_over);
            block_used_ += passed * WadEntry::kSize;
            index_ += static_cast<std::int32_t>(passed);
            if (passed < records) return;
        }
    }

    // The record `ahead` places after the one next() returned last, read at
    // its own position without moving the walk; nothing where next() would
    // have ended.
    std::optional<WadEntry> peek(std::int32_t ahead);

    // Index of the record that next() returned last (or pass_over() passed).
    std::int32_t index() const { return index_ - 1; }

    // True when the walk ended because the file ended inside the directory
    // (before the entry count was reached and before a NUL name).
    bool truncated() const { return truncated_; }

private:
    bool fill();

    InputFile& archive_;
    std::int32_t entry_count_;
    std::int64_t directory_position_;
    std::int64_t next_offset_;  // file offset of the first record not yet buffered
    std::int32_t index_ = 0;    // records handed out so far
    std::vector<std::uint8_t> block_;
    std::size_t block_used_ = 0;
    std::size_t block_read_ = 0;
    bool ended_ = false;
    bool truncated_ = false;
};

}  // namespace wad
