// Buffered binary files with RAII. Inputs are always opened read-only, and
// only regular files are opened; outputs are written under a temporary name
// beside their own and moved onto it when they are closed complete (or
// created exclusively in place), and checked when they are closed, so a
// failed write is reported with the file's name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/uio.h>
#include <utility>
#include <vector>

#include "common/failure.h"

namespace wad {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// An open descriptor, closed when its owner goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();
    int get() const { return fd_; }
    // Gives the descriptor up to the caller, who closes it.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Which file a name leads to: its device and inode, so that links and other
// spellings of one file compare equal.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file a path names (following links); nothing when no
// file is there.
std::optional<FileIdentity> identity_of(const std::string& path);

class OutputFile;
class ReplacementSet;

// Bytes in memory, one of the pieces of a gathered write.
struct BytePiece {
    const std::uint8_t* data;
    std::size_t size;
};

// The piece of a line at the start of `text`, `available` bytes: up to and
// including the first line feed, or all of them when there is none.
struct LinePiece {
    std::size_t length;  // the bytes it takes
    bool ended;          // it holds the line feed
};
LinePiece line_piece(const char* text, std::size_t available);
// A piece's text as a line reads it: cut at its first NUL byte.
std::string_view cut_at_nul(const char* text, std::size_t length);

// A read-only file read through a block buffer of its own with positioned
// reads: moving to a position inside the buffer costs nothing, and moving
// elsewhere costs no system call until the next read.
class InputFile {
public:
    // The block buffer's size (a small file opened ahead gets a smaller one).
    static constexpr std::size_t kBlockSize = 1 << 16;

    // Opens an existing regular file for reading; nothing when it cannot be
    // opened (missing, a directory, no permission) or is no regular file (a
    // FIFO, device or socket, which is never opened, so nothing waits on
    // it). `why`, when given, then receives the cause in a few words (empty
    // where the system's open failed).
    static std::optional<InputFile> open(const std::string& path, std::string* why = nullptr);
    // Opens the file as open() does, for a reader that takes a small file
    // whole (a thread reading ahead, too): a small regular file gets a
    // buffer of its size, so that many held at once take little memory.
    static std::optional<InputFile> open_to_take_whole(const std::string& path, std::string* why = nullptr);

    // Reads the first block into the buffer. Where it holds the whole file,
    // the descriptor is closed: every read that follows comes from memory.
    void read_first_block();
    // The whole file, where read_first_block() found all of it in the
    // buffer and nothing was read since; nothing otherwise.
    std::optional<std::span<const std::uint8_t>> contents() const;

    const std::string& path() const { return path_; }
    FileIdentity identity() const { return identity_; }
    // The bytes its block buffer takes.
    std::size_t buffer_size() const { return buffer_size_; }

    // Reads up to count bytes; returns how many arrived (short at the end).
    std::size_t read(void* buffer, std::size_t count);
    // Reads one byte; -1 at the end of the file.
    int get() {
        if (next_ == filled_ && !refill()) return -1;
        return buffer_[next_++];
    }

    // One line as a line reader with room for max_chars characters reads
    // it: the characters up to and including the next line feed, at most
    // max_chars of them (the rest of a longer line is left for the next
    // call), the text cut at its first NUL byte. False at the end of the
    // file. The string's room is reused from call to call.
    bool read_line(std::size_t max_chars, std::string& line);
    // The same line as a view: of the block buffer where it holds the whole
    // line (valid until the next read or seek), else of `spill`, into which
    // it is copied. Saves the copy of each line for a reader of many.
    bool read_line(std::size_t max_chars, std::string_view& line, std::string& spill);

    // Positions at an offset from the start; false for a negative offset.
    // Reading past the end delivers nothing.
    bool seek(std::int64_t offset);
    std::int64_t position() const { return buffer_start_ + static_cast<std::int64_t>(next_); }
    // The size the file had when it was opened (0 for a pipe).
    std::int64_t size() const { return size_; }
    // One positioned read at the offset, past the block buffer, leaving the
    // position as it was; -1 on an error.
    long read_at(std::uint8_t* into, std::size_t count, std::int64_t offset);
    // The same read of a file (not a pipe) for another thread: it changes
    // nothing in this object, so it may run while the owning thread reads.
    long read_at_concurrently(std::uint8_t* into, std::size_t count, std::int64_t offset) const;

private:
    InputFile(FileDescriptor fd, std::string path, std::int64_t size, FileIdentity identity,
              std::size_t buffer_size = kBlockSize);
    // open() and open_to_take_whole(): `fitted` gives a small regular file
    // a buffer of its size.
    static std::optional<InputFile> open_any(const std::string& path, bool fitted, std::string* why);
    bool refill();

    FileDescriptor fd_;
    std::string path_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t buffer_size_;
    std::int64_t buffer_start_ = 0;  // file offset of buffer_[0]
    std::size_t filled_ = 0;         // valid bytes in the buffer
    std::size_t next_ = 0;           // next byte to hand out
    bool at_end_ = false;            // a negative seek: nothing more to read
    std::int64_t end_seen_ = -1;     // where a read met the end of the file, once one has
    bool sequential_ = false;        // a pipe: read in order, never at a position

    friend std::int64_t copy_in_kernel(InputFile&, std::int64_t, OutputFile&, std::int64_t);
    std::int64_t size_ = 0;          // from the check made when it was opened
    FileIdentity identity_;          // the same
};

class OutputFile {
public:
    // Creates the file under a temporary name beside `path`; close() moves it
    // onto `path` once it is complete, replacing a file of that name (whose
    // permission bits it takes), and a file dropped unclosed or failed is
    // removed: an older file stays as it was until the new one is whole.
    // Nothing when `path` is a directory or a file that may not be written,
    // or no temporary can be made. A name that leads to something other than
    // a regular file (a device such as /dev/null) is written in place.
    static std::optional<OutputFile> create(const std::string& path);
    // The same for a file that must not replace one: it appears under
    // `path` only when complete, and never over a file that is there by
    // then (close() then fails with `exists_message`). Nothing when a file
    // of that name exists already.
    static std::optional<OutputFile> create_to_appear(const std::string& path, const std::string& exists_message);
    // Makes `second` go into place together with `first`: neither replaces
    // a file until both are complete. Both must be made by create() and
    // neither closed yet.
    static void replace_together(OutputFile& first, OutputFile& second);
    // Creates the file only when no file of that name exists. Messages name
    // it as `named_as` when given (a temporary file standing for its target).
    static std::optional<OutputFile> create_new(const std::string& path, const std::string& named_as = {});

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    ~OutputFile();  // an unclosed file gets its buffered bytes and is closed, unchecked

    const std::string& path() const { return path_; }
    FileIdentity identity() const;

    // Each write is checked as it happens: one that fails (a full disk, a
    // file size limit) throws a Failure naming the file. Bytes are buffered
    // as a stdio stream buffers them, a write that does not fit going out
    // with the buffered bytes in one system call.
    void write(const void* data, std::size_t count);
    void write_text(const std::string& text) { write(text.data(), text.size()); }
    // Hands the buffered bytes to the system, checked the same way, so that
    // what was written so far is known to have reached the file.
    void flush();
    // Writes the pieces (none empty) in order, after the buffered bytes,
    // straight to the file in one system call. Returns how many bytes the
    // system took: all, or fewer (the next call then writes on from there,
    // or fails). A failed write throws the Failure naming the file.
    std::size_t write_gathered(std::span<const BytePiece> pieces);
    // Sets disk space aside for count bytes from the offset, for writes that
    // follow: the writes then find their blocks and need not reserve them a
    // page at a time. Only a hint: the file's size stays as it is, and where
    // the file system has no such call, no room, or keeps its files in
    // memory, nothing is set aside (the writes then meet a full disk
    // themselves).
    void preallocate(std::int64_t offset, std::int64_t count);
    // Moves the write position (used to fill in a table written earlier).
    void seek(std::int64_t offset);
    // Cuts the file to `size` bytes, after the buffered bytes are handed over.
    void truncate(std::int64_t size);

    // Flushes and closes, and moves the file into place; a write that failed
    // on the way throws a Failure naming the file.
    void close();

private:
    OutputFile(FileDescriptor fd, std::string path);
    OutputFile(FileDescriptor fd, std::string path, std::shared_ptr<ReplacementSet> set);
    // The temporary beside `path` and its set.
    static std::optional<OutputFile> create_temporary(const std::string& path, int placement,
                                                      const std::string& exists_message, int mode);
    // Hands over the buffered bytes: true when all went. A failed write
    // marks the file, so that close() reports it.
    bool drain();
    // Writes the pieces whole, looping over what the system takes; false,
    // with the file marked, when a write fails.
    bool write_all(iovec* pieces, int count);

    std::unique_ptr<std::uint8_t[]> buffer_;  // made at the first write that is buffered
    std::size_t buffered_ = 0;
    bool started_ = false;  // written from since the start or the last seek: its room is all of it
    bool failed_ = false;
    FileDescriptor fd_;
    friend std::int64_t copy_in_kernel(InputFile&, std::int64_t, OutputFile&, std::int64_t);
    std::string path_;
    std::shared_ptr<ReplacementSet> set_;  // nothing for a file written in place
};

// How an output file is made: over a file of the same name, or only where
// no file of that name exists.
enum class Creation { replace, exclusive };

// Creates the output file, or fails naming it: the message is
// failure_format (printf, one %s) filled with the path, a Failure of the
// given kind.
OutputFile create_or_fail(const std::string& path, Creation creation, Failure::Kind kind,
                          const char* failure_format);

// Copies count bytes from the input's current position to the output in
// blocks; returns how many were copied (fewer when the input ends first).
std::int64_t copy_bytes(InputFile& from, OutputFile& to, std::int64_t count);

// Copies from the input's current position to its end; returns the count.
std::int64_t copy_rest(InputFile& from, OutputFile& to);

// Every byte of the file from its position to its end.
std::vector<std::uint8_t> read_rest(InputFile& file);

// Copies count bytes from the input's offset to the output's end inside the
// kernel (copy_file_range), after the output's buffered bytes. Returns how
// many were copied: all, or fewer when the input ends or the kernel cannot
// copy between these two files (the caller copies the rest through the
// buffers). A failed write throws the Failure naming the output.
std::int64_t copy_in_kernel(InputFile& from, std::int64_t offset, OutputFile& to, std::int64_t count);

// Why InputFile::open() refuses the name, as " (cause)" to end a message
// with: the name leads to a directory or to no regular file. Empty
// otherwise (a missing file or one that may not be read says no more).
std::string cause_in_brackets(const std::string& path);

// The message of a failed write, naming the file.
std::string write_error_message(const std::string& path);

}  // namespace wad
