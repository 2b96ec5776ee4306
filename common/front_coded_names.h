// Names in byte order, front-coded: each name is stored as the length of the
// prefix it shares with the name before it and the bytes after that, so a
// sorted directory of hundreds of thousands of files costs about 7 bytes a
// name. Every 16th name is stored whole, so any name is found by decoding at
// most 16 from there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wad {

class FrontCodedNames {
public:
    static constexpr std::size_t kMaxName = 255;
    // Every kGroup-th name is stored whole.
    static constexpr std::size_t kGroup = 16;

    // Appends a name (of 1 to kMaxName bytes, not less than the last one)
    // with two bits of flags; false when no more can be held.
    bool append(std::string_view name, unsigned flags);

    std::size_t size() const { return count_; }

    // Where a reading stands: the name at `index`, with its flags, and the
    // place of the one after it, so that reading on decodes only that one.
    struct Cursor {
        bool valid = false;
        std::size_t index = 0;
        std::string name;
        unsigned flags = 0;
        std::uint32_t next = 0;
    };
    // Moves the cursor to the name at that index: on from where it stands
    // when that is at most a group behind, else from the index's group.
    void seek(Cursor& cursor, std::size_t index) const;
    // The index of the first name not less than `name` (size() when none),
    // with the cursor at it when there is one.
    std::size_t lower_bound(std::string_view name, Cursor& cursor) const;

    // Reads the names in order once, giving back each block of storage as it
    // leaves it: the names are gone afterwards, so that merging sorted runs
    // holds little more than the names themselves.
    class Drain {
    public:
        explicit Drain(FrontCodedNames& names) : names_(names) {}
        // The next name and its flags; false after the last.
        bool next(std::string& name, unsigned& flags);

    private:
        FrontCodedNames& names_;
        std::size_t index_ = 0;
        std::uint32_t place_ = 0;
        std::size_t released_ = 0;  // the blocks before this one are given back
    };

private:
    static constexpr std::size_t kBlockSize = 4096;
    // Block index * kBlockSize + offset; a name never spans two blocks.
    using Place = std::uint32_t;

    // Decodes the name at `place` onto the name before it (kept in `name`),
    // moves `place` to the next one and gives back the flags.
    unsigned decode(Place& place, std::string& name) const;
    std::string_view whole_name_at(Place place) const;

    std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
    std::vector<std::uint16_t> block_used_;
    std::vector<Place> groups_;  // the place of every 16th name
    std::string last_;           // the name appended last
    std::size_t count_ = 0;
};

}  // namespace wad
