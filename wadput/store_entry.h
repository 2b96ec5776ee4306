// Store entry: puts one batch line's data into the new WAD, either a plain
// raw entry file as one entry, or (entry name beginning with '*') a map raw
// entry file as a map marker followed by its map entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/console.h"
#include "wadput/batch_table.h"
#include "wadput/new_wad.h"
#include "common/files.h"

namespace wad::wadput {

// Stores the batch lines' files in the order given. A plain file whose
// first block holds all of it (read ahead, or here when its turn comes)
// waits, with those that follow it, to be written in one gathered write: a
// write per entry costs more than its bytes. Its messages are printed as it
// is written, so the console shows the same lines in the same order as entry
// by entry, and a write that fails is reported at the entry it cuts.
// Anything else is stored at once, after what waits.
class EntryStore {
public:
    EntryStore(NewWad& wad, Console& console) : wad_(wad), console_(console) {}
    EntryStore(const EntryStore&) = delete;
    EntryStore& operator=(const EntryStore&) = delete;

    // `path` is the batch line's raw entry file (BatchLine::raw_entry_file);
    // `opened` that file when it was opened ahead, else it is opened here.
    void store(const std::string& path, std::optional<InputFile> opened, const std::string& entry_name);

    // Writes and reports what waits; called before anything else is written
    // to the new WAD or reported, and at the end.
    void flush();

private:
    struct Waiting {
        InputFile file;  // holds the data
        std::string entry_name;
    };
    // The most entries and bytes that wait at once.
    static constexpr std::size_t kMaxWaiting = 256;
    static constexpr std::int64_t kMaxWaitingBytes = 1 << 20;

    NewWad& wad_;
    Console& console_;
    std::vector<Waiting> waiting_;
    std::int64_t waiting_bytes_ = 0;
};

}  // namespace wad::wadput
