// The names of a batch list as a set that the walk asks about every record
// of the directory (hundreds of thousands of times a run in a large
// archive): each name of up to 8 characters is kept as its 64-bit key and
// found by open addressing, without hashing or comparing strings. Most
// records are not in the list: a bit per sixteenth of a slot, set for the
// names, answers most of them with one test.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/wad_records.h"

namespace wad::wadout {

class BatchNameSet {
public:
    explicit BatchNameSet(const std::vector<std::string>& names) {
        // At most half full, so a search ends after a few slots.
        slots_.assign(std::bit_ceil(std::max<std::size_t>(16, 2 * names.size())), 0);
        shift_ = 64 - std::countr_zero(slots_.size());
        filter_.assign(slots_.size() * kFilterBitsPerSlot / 64, 0);
        for (const std::string& name : names)
            if (const std::uint64_t key = EntryName::key_of(name)) insert(key);
    }

    // Whether the set holds the name of this EntryName::key (an entry's
    // name.key()); never for 0, which no name has.
    bool contains_key(std::uint64_t key) const {
        if (key == 0) return false;
        const std::size_t bit = filter_bit_of(key);
        if ((filter_[bit / 64] >> (bit % 64) & 1) == 0) return false;
        for (std::size_t at = slot_of(key);; at = (at + 1) & (slots_.size() - 1)) {
            if (slots_[at] == key) return true;
            if (slots_[at] == 0) return false;
        }
    }

private:
    // The top bits of the product, which every bit of the key reaches.
    std::size_t slot_of(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    // The same product's top bits, four more of them.
    std::size_t filter_bit_of(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (shift_ - kFilterShift));
    }
    void insert(std::uint64_t key) {
        const std::size_t bit = filter_bit_of(key);
        filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
        for (std::size_t at = slot_of(key);; at = (at + 1) & (slots_.size() - 1)) {
            if (slots_[at] == key) return;
            if (slots_[at] == 0) {
                slots_[at] = key;
                return;
            }
        }
    }

    static constexpr int kFilterShift = 4;
    static constexpr std::size_t kFilterBitsPerSlot = std::size_t{1} << kFilterShift;

    std::vector<std::uint64_t> slots_;   // 0: empty
    std::vector<std::uint64_t> filter_;  // bit filter_bit_of(key) set for every key held
    int shift_ = 0;
};

}  // namespace wad::wadout
