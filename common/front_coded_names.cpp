// The front-coded store. A name is stored as a byte of flags (top two bits)
// and shared length (low six; 63 means the length follows in a byte of its
// own), a byte of the length of the rest, and the rest.
#include "common/front_coded_names.h"

#include <algorithm>
#include <cstring>

namespace wad {

namespace {

constexpr unsigned kSharedInByte = 63;

std::size_t shared_prefix(std::string_view a, std::string_view b) {
    const std::size_t most = std::min(a.size(), b.size());
    std::size_t shared = 0;
    while (shared < most && a[shared] == b[shared]) ++shared;
    return shared;
}

}  // namespace

bool FrontCodedNames::append(std::string_view name, unsigned flags) {
    if (name.empty() || name.size() > kMaxName) return false;
    const bool group_start = count_ % kGroup == 0;
    const std::size_t shared = group_start ? 0 : shared_prefix(last_, name);
    const std::size_t rest = name.size() - shared;
    const std::size_t stored = (shared >= kSharedInByte ? 2 : 1) + 1 + rest;
    if (blocks_.empty() || block_used_.back() + stored > kBlockSize) {
        if (blocks_.size() >= (std::size_t{1} << 32) / kBlockSize) return false;
        blocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(kBlockSize));
        block_used_.push_back(0);
    }
    const Place place = static_cast<Place>((blocks_.size() - 1) * kBlockSize + block_used_.back());
    if (group_start) groups_.push_back(place);
    std::uint8_t* at = blocks_.back().get() + block_used_.back();
    const unsigned flag_bits = (flags & 3) << 6;
    if (shared >= kSharedInByte) {
        *at++ = static_cast<std::uint8_t>(flag_bits | kSharedInByte);
        *at++ = static_cast<std::uint8_t>(shared);
    } else {
        *at++ = static_cast<std::uint8_t>(flag_bits | shared);
    }
    *at++ = static_cast<std::uint8_t>(rest);
    std::memcpy(at, name.data() + shared, rest);
    block_used_.back() = static_cast<std::uint16_t>(block_used_.back() + stored);
    last_.assign(name);
    ++count_;
    return true;
}

unsigned FrontCodedNames::decode(Place& place, std::string& name) const {
    std::size_t block = place / kBlockSize;
    if (place % kBlockSize == block_used_[block]) place = static_cast<Place>(++block * kBlockSize);
    const std::uint8_t* const start = blocks_[block].get() + place % kBlockSize;
    const std::uint8_t* at = start;
    const unsigned head = *at++;
    std::size_t shared = head & kSharedInByte;
    if (shared == kSharedInByte) shared = *at++;
    const std::size_t rest = *at++;
    name.resize(shared);
    name.append(reinterpret_cast<const char*>(at), rest);
    place = static_cast<Place>(place + static_cast<std::size_t>(at - start) + rest);
    return head >> 6;
}

// The first name of a group, which shares nothing with the one before it.
std::string_view FrontCodedNames::whole_name_at(Place place) const {
    const std::uint8_t* at = blocks_[place / kBlockSize].get() + place % kBlockSize;
    return std::string_view(reinterpret_cast<const char*>(at + 2), at[1]);
}

void FrontCodedNames::seek(Cursor& cursor, std::size_t index) const {
    if (cursor.valid && cursor.index == index) return;
    std::size_t at = 0;  // the index of the name decode() reads next
    if (cursor.valid && cursor.index < index && index - cursor.index <= kGroup) {
        at = cursor.index + 1;
    } else {
        at = index / kGroup * kGroup;
        cursor.next = groups_[index / kGroup];
    }
    for (; at <= index; ++at) cursor.flags = decode(cursor.next, cursor.name);
    cursor.index = index;
    cursor.valid = true;
}

std::size_t FrontCodedNames::lower_bound(std::string_view name, Cursor& cursor) const {
    // The groups before `after` begin with a name less than `name`.
    const auto after = std::partition_point(groups_.begin(), groups_.end(),
                                            [&](Place place) { return whole_name_at(place) < name; });
    if (after == groups_.begin()) {
        if (count_ > 0) seek(cursor, 0);
        return 0;
    }
    const auto group = static_cast<std::size_t>(after - groups_.begin()) - 1;
    const std::size_t end = std::min(count_, (group + 1) * kGroup);
    cursor.valid = false;
    for (std::size_t index = group * kGroup; index < end; ++index) {
        seek(cursor, index);
        if (cursor.name >= name) return index;
    }
    return end;
}

bool FrontCodedNames::Drain::next(std::string& name, unsigned& flags) {
    if (index_ == names_.count_) {
        names_.blocks_.clear();
        return false;
    }
    flags = names_.decode(place_, name);
    ++index_;
    // The blocks before the one this name lies in are read to their end.
    const std::size_t block = (place_ - 1) / kBlockSize;
    for (; released_ < block; ++released_) names_.blocks_[released_].reset();
    return true;
}

}  // namespace wad
