// A directory's entries sorted by name, held compactly: a directory of
// hundreds of thousands of files costs about 7 bytes a name. The names are
// taken in chunks; each chunk is sorted and front-coded as it fills, and
// sort() merges the chunks into one front-coded run, giving back each
// chunk's storage as the merge leaves it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/front_coded_names.h"

namespace wad {

class DirectoryListing {
public:
    struct Entry {
        std::string name;
        bool is_directory = false;  // a subdirectory (or a link to one)
        bool may_be_link = false;   // a symbolic link, or of a type the listing did not tell
    };

    // Adds an entry (a name of 1 to kMaxName bytes); false when the listing
    // can hold no more.
    bool add(std::string_view name, bool is_directory, bool may_be_link);
    // Puts the entries in the order of their names (byte order); false when
    // the listing can hold no more. The entries are read after it, and none
    // added.
    [[nodiscard]] bool sort();

    // Reads keep a few cursors into the coded names, so that reading on
    // from an entry read before (the walk, the look-ahead, a lookup)
    // decodes one name: the listing is read from one thread.
    std::size_t size() const { return count_; }
    Entry operator[](std::size_t index) const;
    // The index of the first entry whose name is not less than `name`
    // (size() when there is none).
    std::size_t lower_bound(std::string_view name) const;
    bool any_may_be_link() const { return any_may_be_link_; }

    static constexpr std::size_t kMaxName = FrontCodedNames::kMaxName;

private:
    bool code_chunk();
    bool merge_runs();

    // The chunk being filled: a byte of flags, a byte of length and the name
    // per entry, and where each begins.
    std::vector<char> chunk_;
    std::vector<std::uint32_t> chunk_entries_;
    std::vector<FrontCodedNames> runs_;  // the chunks, sorted
    FrontCodedNames sorted_;
    // The cursor that reads on to the index with the fewest names decoded,
    // or the one used longest ago (also for no index).
    FrontCodedNames::Cursor& cursor_for(std::optional<std::size_t> index) const;
    mutable std::array<FrontCodedNames::Cursor, 3> cursors_;
    mutable std::array<std::uint64_t, 3> cursor_used_{};
    mutable std::uint64_t reads_ = 0;
    std::size_t count_ = 0;
    bool any_may_be_link_ = false;
};

}  // namespace wad
