// The WAD being written: header placeholder at 0, entry data from byte 12
// with no gaps, the directory (collected in the work file) at the end. The
// file is written under a temporary name and appears under its own only
// when finish() completed it, never over a file of that name.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/wad_records.h"
#include "wadput/work_file.h"

namespace wad::wadput {

class NewWad {
public:
    // Creates the file (never over an existing one), then the work file.
    explicit NewWad(const std::string& path);
    ~NewWad();
    NewWad(const NewWad&) = delete;
    NewWad& operator=(const NewWad&) = delete;

    // Writes the header that finish() later completes; data follows it.
    void write_placeholder(const WadHeader& header);

    // True when the open input is this new WAD itself (device and inode).
    bool is(const InputFile& input) const { return input.identity() == identity_; }
    // True when the path names where the new WAD is to appear.
    bool is_named(const std::string& path) const;
    const std::string& path() const { return path_; }
    // The files the run writes: this one and the work file.
    std::vector<FileIdentity> written_files() const { return {identity_, work_.identity()}; }

    // Where the next entry's data starts.
    std::int32_t data_end() const { return static_cast<std::int32_t>(data_end_); }

    // How many more bytes of data fit before the 2 GB limit.
    std::int64_t room() const;

    // Sets disk space aside for the next count bytes of data (a hint).
    void preallocate(std::int64_t count) { file_.preallocate(data_end_, std::min(count, room())); }

    // Copies count bytes from the input's current position; returns how
    // many arrived (fewer when the input ends first).
    std::int64_t append_data(InputFile& from, std::int64_t count);
    // Copies the input from its current position to its end.
    std::int64_t append_rest(InputFile& from);
    // Copies up to count bytes from the input's offset inside the kernel,
    // never past the 2 GB limit; returns how many were copied (fewer when
    // the kernel cannot copy between the files or the input ends).
    std::int64_t append_in_kernel(InputFile& from, std::int64_t offset, std::int64_t count);

    // Writes entry data held in memory, within room(), in one system call;
    // returns how many bytes went (fewer than all when the system took
    // fewer: the next call writes on, or fails).
    std::size_t append_gathered(std::span<const BytePiece> pieces);

    // Writes entry data held in memory through the file's buffer, within
    // room(): a whole archive's build, which prints nothing per entry.
    void append_buffered(const std::uint8_t* data, std::size_t size) {
        file_.write(data, size);
        data_end_ += static_cast<std::int64_t>(size);
    }

    // Moves the end of the data back to an earlier data_end(): what is
    // appended next is written over what followed it there (a map stored in
    // pieces, then whole). The file still ends where finish() ends it.
    void rewind_data(std::int64_t position) {
        furthest_ = std::max(furthest_, data_end_);
        file_.seek(position);
        data_end_ = position;
    }
    void add_record(const WadEntry& record) { work_.append(record); }

    // Appends the directory, completes the header and closes the file.
    void finish();

private:
    // The new WAD's file, under its temporary name; when the run ends before
    // finish() the temporary is removed. Declared before the work file, so
    // a work file that cannot be created removes it too.
    struct UnfinishedFile {
        explicit UnfinishedFile(const std::string& path);
        ~UnfinishedFile();
        UnfinishedFile(const UnfinishedFile&) = delete;
        UnfinishedFile& operator=(const UnfinishedFile&) = delete;

        std::string path;
        std::optional<OutputFile> file;
    };

    std::string path_;
    UnfinishedFile out_;
    OutputFile& file_;  // out_'s file
    FileIdentity identity_;  // file_'s, which an open file keeps
    WorkFile work_;
    WadHeader header_;
    std::int64_t data_end_ = 0;
    std::int64_t furthest_ = 0;  // the end of the data before a rewind, if any
};

// Entry data held in memory as pieces, written to the new WAD in order with
// as few gathered writes as the system allows, an entry at a time as far as
// its messages go: write_next() returns once the next entry's bytes are all
// in the file, so its line can end, and a write that fails throws at the
// entry it cuts. The caller keeps the data within the WAD's room.
class GatheredWrite {
public:
    GatheredWrite(NewWad& wad, std::vector<BytePiece> pieces)
        : wad_(wad), pieces_(std::move(pieces)), base_(wad.data_end()) {}

    // Where the next entry's data start in the new WAD.
    std::int64_t next_position() const { return base_ + wanted_; }
    // Writes on until `count` more bytes of the pieces are in the file.
    void write_next(std::int64_t count);

private:
    NewWad& wad_;
    std::vector<BytePiece> pieces_;
    std::int64_t base_;          // where the pieces start in the new WAD
    std::int64_t written_ = 0;   // bytes of the pieces in the new WAD
    std::int64_t wanted_ = 0;    // of those, the bytes asked for so far
    std::size_t first_ = 0;      // the first piece not written whole
    std::size_t into_first_ = 0;  // and how much of it is written
};

}  // namespace wad::wadput
