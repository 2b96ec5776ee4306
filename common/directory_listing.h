// A directory's entries sorted by name, held compactly: a directory of
// hundreds of thousands of files costs about 18 bytes a name (the names in
// blocks, one 4-byte index each), not a string object per name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace wad {

class DirectoryListing {
public:
    struct Entry {
        std::string_view name;
        bool is_directory = false;  // a subdirectory (or a link to one)
        bool may_be_link = false;   // a symbolic link, or of a type the listing did not tell
    };

    // Adds an entry (a name of at most kMaxName bytes); false when the
    // listing can hold no more.
    bool add(std::string_view name, bool is_directory, bool may_be_link);
    // Puts the entries in the order of their names (byte order).
    void sort();

    std::size_t size() const { return entries_.size(); }
    Entry operator[](std::size_t index) const;
    // The index of the first entry whose name is not less than `name`
    // (size() when there is none); the listing is sorted.
    std::size_t lower_bound(std::string_view name) const;
    bool any_may_be_link() const { return any_may_be_link_; }

    static constexpr std::size_t kMaxName = 255;

private:
    static constexpr std::size_t kBlockSize = 1 << 16;
    // Where an entry is stored: block index * kBlockSize + offset. There it
    // holds a byte of flags, a byte of length and the name.
    using Place = std::uint32_t;

    std::string_view name_at(Place place) const;

    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t block_used_ = kBlockSize;  // in the last block
    std::vector<Place> entries_;
    bool any_may_be_link_ = false;
};

}  // namespace wad
