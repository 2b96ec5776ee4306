// The chunks, their sorting and the merge of a directory listing.
#include "common/directory_listing.h"

#include <algorithm>
#include <queue>

namespace wad {

namespace {

constexpr unsigned kDirectory = 1;
constexpr unsigned kMayBeLink = 2;
// Large enough that a chunk's neighbours share much of their names, small
// enough to be little beside the coded names.
constexpr std::size_t kChunkBytes = 256 * 1024;

// An entry is a flags byte, a length byte and then the name, and at is the offset of the flags
// byte. The length goes through unsigned char because a plain char may be signed, which would turn
// 200 into a negative number.
std::string_view chunk_name(const std::vector<char>& chunk, std::uint32_t at) {
    return std::string_view(chunk.data() + at + 2, static_cast<unsigned char>(chunk[at + 1]));
}

}  // namespace

// Collects names in arrival order; sorting waits until a chunk is full or sort() is called. A
// refused name leaves the listing as it was, and false can also mean that coding the full chunk
// failed.
bool DirectoryListing::add(std::string_view name, bool is_directory, bool may_be_link) {
    if (name.empty() || name.size() > kMaxName) return false;
    // The full chunk is coded before the new entry goes in, so an entry never straddles two
    // chunks.
    if (chunk_.size() + 2 + name.size() > kChunkBytes && !code_chunk()) return false;
    if (chunk_.empty()) chunk_.reserve(kChunkBytes);
    chunk_entries_.push_back(static_cast<std::uint32_t>(chunk_.size()));
    chunk_.push_back(static_cast<char>((is_directory ? kDirectory : 0) | (may_be_link ? kMayBeLink : 0)));
    chunk_.push_back(static_cast<char>(static_cast<unsigned char>(name.size())));
    chunk_.insert(chunk_.end(), name.begin(), name.end());
    ++count_;
    any_may_be_link_ = any_may_be_link_ || may_be_link;
    return true;
}

bool DirectoryListing::code_chunk() {
    // Only the offsets are sorted; the entries stay where they are in the chunk. Names compare
    // byte by byte as unsigned values, the same order the merge uses, which it relies on.
    std::sort(chunk_entries_.begin(), chunk_entries_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return chunk_name(chunk_, a) < chunk_name(chunk_, b);
    });
    FrontCodedNames& run = runs_.emplace_back();
    for (const std::uint32_t at : chunk_entries_)
        if (!run.append(chunk_name(chunk_, at), static_cast<unsigned char>(chunk_[at]))) return false;
    // Cleared only once the run has taken every name, since the names are read straight out of the
    // chunk.
    chunk_.clear();
    chunk_entries_.clear();
    return true;
}

// Codes the last, partly filled chunk, then needs a merge only for two or more runs: a single run
// is already in order and is moved over whole. An empty listing succeeds with nothing to do.
bool DirectoryListing::sort() {
    if (!chunk_entries_.empty() && !code_chunk()) return false;
    chunk_ = {};
    chunk_entries_ = {};
    if (runs_.size() == 1) {
        sorted_ = std::move(runs_.front());
        runs_.clear();
        return true;
    }
    return runs_.empty() || merge_runs();
}

// Takes the least name of the runs' next ones each time; each run gives back
// its storage as the merge reads through it.
bool DirectoryListing::merge_runs() {
    struct Head {
        FrontCodedNames::Drain drain;
        std::string name;
        unsigned flags = 0;
    };
    std::vector<Head> heads;
    heads.reserve(runs_.size());
    for (FrontCodedNames& run : runs_) heads.push_back(Head{FrontCodedNames::Drain(run), {}, 0});
    // The queue puts its greatest element on top, so comparing with "greater" brings up the least
    // name. It holds indices into heads and compares the names there.
    const auto later = [&heads](std::size_t a, std::size_t b) { return heads[a].name > heads[b].name; };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> next(later);
    for (std::size_t i = 0; i < heads.size(); ++i)
        if (heads[i].drain.next(heads[i].name, heads[i].flags)) next.push(i);
    while (!next.empty()) {
        const std::size_t i = next.top();
        // The index must leave the queue before its head reads the next name; changing a name
        // still queued would break the heap's order. A run that has no more names is not pushed
        // again.
        next.pop();
        if (!sorted_.append(heads[i].name, heads[i].flags)) return false;
        if (heads[i].drain.next(heads[i].name, heads[i].flags)) next.push(i);
    }
    runs_.clear();
    return true;
}

// Prefers a cursor that can read forward to the index within kGroup steps, and among those the
// closest: with cursors at 10 and 14 both in reach of 15, the one at 14 is taken. Failing that, or
// without an index, it gives the one used longest ago, so other sequential readers keep their
// places.
FrontCodedNames::Cursor& DirectoryListing::cursor_for(std::optional<std::size_t> index) const {
    std::size_t best = 0;
    bool reads_on = false;
    for (std::size_t i = 0; i < cursors_.size(); ++i) {
        const FrontCodedNames::Cursor& cursor = cursors_[i];
        const bool on = index && cursor.valid && cursor.index <= *index &&
                        *index - cursor.index <= FrontCodedNames::kGroup;
        if (on && (!reads_on || cursor.index > cursors_[best].index)) {
            best = i;
            reads_on = true;
        } else if (!reads_on && cursor_used_[i] < cursor_used_[best]) {
            best = i;
        }
    }
    // The running count serves as a time stamp, so the smallest value marks the cursor that has
    // been idle longest.
    cursor_used_[best] = ++reads_;
    return cursors_[best];
}

DirectoryListing::Entry DirectoryListing::operator[](std::size_t index) const {
    FrontCodedNames::Cursor& cursor = cursor_for(index);
    sorted_.seek(cursor, index);
    return Entry{cursor.name, (cursor.flags & kDirectory) != 0, (cursor.flags & kMayBeLink) != 0};
}

std::size_t DirectoryListing::lower_bound(std::string_view name) const {
    // The cursor used longest ago, left at the entry found, which is read next.
    return sorted_.lower_bound(name, cursor_for(std::nullopt));
}

}  // namespace wad
