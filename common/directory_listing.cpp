// The block store and the sorted index of a directory listing.
#include "common/directory_listing.h"

#include <algorithm>
#include <cstring>

namespace wad {

namespace {

constexpr char kDirectory = 1;
constexpr char kMayBeLink = 2;

}  // namespace

bool DirectoryListing::add(std::string_view name, bool is_directory, bool may_be_link) {
    if (name.size() > kMaxName) return false;
    const std::size_t stored = 2 + name.size();
    if (block_used_ + stored > kBlockSize) {
        if (blocks_.size() >= (std::size_t{1} << 32) / kBlockSize) return false;
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
        block_used_ = 0;
    }
    char* at = blocks_.back().get() + block_used_;
    at[0] = static_cast<char>((is_directory ? kDirectory : 0) | (may_be_link ? kMayBeLink : 0));
    at[1] = static_cast<char>(static_cast<unsigned char>(name.size()));
    std::memcpy(at + 2, name.data(), name.size());
    entries_.push_back(static_cast<Place>((blocks_.size() - 1) * kBlockSize + block_used_));
    block_used_ += stored;
    any_may_be_link_ = any_may_be_link_ || may_be_link;
    return true;
}

std::string_view DirectoryListing::name_at(Place place) const {
    const char* at = blocks_[place / kBlockSize].get() + place % kBlockSize;
    return std::string_view(at + 2, static_cast<unsigned char>(at[1]));
}

void DirectoryListing::sort() {
    std::sort(entries_.begin(), entries_.end(), [this](Place a, Place b) { return name_at(a) < name_at(b); });
}

DirectoryListing::Entry DirectoryListing::operator[](std::size_t index) const {
    const Place place = entries_[index];
    const char flags = blocks_[place / kBlockSize][place % kBlockSize];
    return Entry{name_at(place), (flags & kDirectory) != 0, (flags & kMayBeLink) != 0};
}

std::size_t DirectoryListing::lower_bound(std::string_view name) const {
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), name,
                                     [this](Place place, std::string_view wanted) { return name_at(place) < wanted; });
    return static_cast<std::size_t>(at - entries_.begin());
}

}  // namespace wad
