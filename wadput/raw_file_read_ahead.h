// The raw entry files of a run, opened and their first block read on other
// cores ahead of the thread that stores them: a run that replaces thousands of
// entries spends more on opening and reading their files than on writing
// them. The storing thread names each file as soon as it knows it will store
// it (request), in the order it will store them, and takes each when its
// turn comes (take). Files are handed to the workers a group at a time, so
// that the threads meet once per group, not once per file; while the storing
// thread waits for a group, it opens the next one no worker has begun. Only
// a regular file that is neither the new WAD nor the work file is opened
// ahead; any other file, one that could not be opened and one past the limit
// on bytes held, is opened by the storing thread when its turn comes, so
// every failure is met and reported where it always is.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/ordered_pipeline.h"

namespace wad::wadput {

class RawFileReadAhead {
public:
    // `written`: the files the run writes, never read ahead. No worker
    // starts before the first group, and none on a single core.
    explicit RawFileReadAhead(std::vector<FileIdentity> written);

    // True while another file may be requested.
    bool has_room() const { return held_ < room_; }
    // True when half the room or more is free: topped up only then, the
    // workers are woken once per batch of requests.
    bool wants_more() const { return held_ <= room_ / 2; }
    // Queues the file with this path (only while has_room()). Each request
    // is answered by one take().
    void request(const std::string& path);
    // Hands the files requested since the last call to the workers.
    void wake();
    // The next requested file, in the order of the requests: open with its
    // first block read, or nothing when it was not opened ahead.
    std::optional<InputFile> take();

    // A file held ahead holds a buffer of up to 64 KB, a small one its size.
    // Their buffers take at most kHeldBytes at once: a worker leaves a file
    // that would pass it for its turn.
    static constexpr std::int64_t kHeldBytes = 2 << 20;
    // What the buffers of files opened ahead and not yet taken take now.
    std::int64_t bytes_held() const { return bytes_held_.load(std::memory_order_relaxed); }

private:
    using OpenedGroup = std::vector<std::optional<InputFile>>;
    using Pipeline = OrderedPipeline<OpenedGroup>;
    struct Group {
        std::optional<Pipeline::Ticket> ticket;  // nothing: no worker took it
        std::size_t files;
    };

    // How many files are requested ahead follows the sizes of those taken,
    // so that small files are read far ahead and large ones seldom meet the
    // limit on bytes; at the least as many as fill it with whole blocks.
    static constexpr std::size_t kMinHeldFiles = kHeldBytes / InputFile::kBlockSize;
    static constexpr std::size_t kMaxHeldFiles = 512;
    static constexpr std::size_t kGroupFiles = 8;
    static constexpr unsigned kMaxWorkers = 4;

    void hand_over();
    // Sets the room from the buffer a taken file held (a file not opened
    // ahead counts as a full block).
    void follow_size(std::size_t buffer_bytes);
    static std::optional<InputFile> open_ahead(const std::string& path, const std::vector<FileIdentity>& written,
                                               std::atomic<std::int64_t>& bytes_held);

    const std::vector<FileIdentity> written_;
    const unsigned workers_;
    std::size_t room_ = kMinHeldFiles;  // how many files may be held
    double mean_buffer_ = InputFile::kBlockSize;  // of recently taken files, a running mean
    std::atomic<std::int64_t> bytes_held_ = 0;  // by the buffers of files opened ahead, not yet taken
    std::size_t held_ = 0;              // requested and not taken
    std::vector<std::string> forming_;  // requested, not yet handed over
    std::deque<Group> groups_;          // handed over, not yet taken, oldest first
    OpenedGroup taking_;                // the group being taken
    std::size_t taken_ = 0;             // how many of it
    std::optional<Pipeline> pipeline_;  // last: its threads stop before the rest goes
};

}  // namespace wad::wadput
