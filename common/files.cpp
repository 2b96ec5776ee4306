// The buffered input and output files over POSIX descriptors,
// their identities, and the block and in-kernel copies between them.
#include "common/shown_text.h"
#include "common/files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "common/failure.h"
#include "common/replacement_set.h"
#include "common/signal_cleanup.h"

namespace wad {

namespace {

constexpr std::size_t kBufferSize = InputFile::kBlockSize;

}  // namespace

std::string write_error_message(const std::string& path) {
    return format_text("Error writing file %s.", shown(path).c_str());
}

namespace {

FileIdentity identity_from(const struct stat& info) {
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// A buffer one byte longer than a small regular file: its first read then
// holds the whole file and finds its end. A larger file gets a block.
std::size_t fitted_buffer_size(const struct stat& info) {
    if (info.st_size >= static_cast<off_t>(kBufferSize)) return kBufferSize;
    return std::max<std::size_t>(static_cast<std::size_t>(info.st_size) + 1, 512);
}

}  // namespace

std::optional<FileIdentity> identity_of(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return identity_from(info);
}

FileIdentity OutputFile::identity() const {
    struct stat info {};
    fstat(fd_.get(), &info);
    return identity_from(info);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

InputFile::InputFile(FileDescriptor fd, std::string path, std::int64_t size, FileIdentity identity,
                     std::size_t buffer_size)
    : fd_(std::move(fd)),
      path_(std::move(path)),
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(buffer_size)),  // reads fill it
      buffer_size_(buffer_size),
      size_(size),
      identity_(identity) {}

namespace {

// What a name leads to that is not a regular file, in a few words.
std::string not_regular_cause(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return "a directory";
    if (S_ISFIFO(info.st_mode)) return "not a regular file: a FIFO or pipe";
    if (S_ISSOCK(info.st_mode)) return "not a regular file: a socket";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "not a regular file: a device";
    return "not a regular file";
}

// Opens the regular file that the name leads to, found so before it is
// opened (so no FIFO or device is ever opened) and opened without waiting,
// then checked again: the name may lead elsewhere by then.
std::optional<FileDescriptor> open_regular(const std::string& path, struct stat& info, std::string* why) {
    auto refuse = [&](std::string cause) -> std::optional<FileDescriptor> {
        if (why) *why = std::move(cause);
        return std::nullopt;
    };
    if (why) why->clear();
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    if (!S_ISREG(info.st_mode)) return refuse(not_regular_cause(info));
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return std::nullopt;
    if (fstat(fd.get(), &info) != 0) return std::nullopt;
    if (!S_ISREG(info.st_mode)) return refuse(not_regular_cause(info));
    // O_NONBLOCK stays: reads of a regular file do not wait on it either way.
    return fd;
}

}  // namespace

std::string cause_in_brackets(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return {};
    return " (" + not_regular_cause(info) + ")";
}

std::optional<InputFile> InputFile::open_any(const std::string& path, bool fitted, std::string* why) {
    struct stat info {};
    auto fd = open_regular(path, info, why);
    if (!fd) return std::nullopt;
    return InputFile(std::move(*fd), path, static_cast<std::int64_t>(info.st_size), identity_from(info),
                     fitted ? fitted_buffer_size(info) : kBufferSize);
}

std::optional<InputFile> InputFile::open(const std::string& path, std::string* why) {
    return open_any(path, false, why);
}

std::optional<InputFile> InputFile::open_to_take_whole(const std::string& path, std::string* why) {
    return open_any(path, true, why);
}

void InputFile::read_first_block() {
    if (buffer_start_ != 0 || filled_ != 0 || at_end_ || sequential_) return;
    refill();
    // A short read of a file is its end: the buffer holds all of it.
    if (end_seen_ >= 0 && end_seen_ == static_cast<std::int64_t>(filled_)) fd_ = FileDescriptor();
}

std::optional<std::span<const std::uint8_t>> InputFile::contents() const {
    if (fd_.get() >= 0 || buffer_start_ != 0 || next_ != 0 || at_end_ ||
        end_seen_ != static_cast<std::int64_t>(filled_))
        return std::nullopt;
    return std::span<const std::uint8_t>(buffer_.get(), filled_);
}

long InputFile::read_at(std::uint8_t* into, std::size_t count, std::int64_t offset) {
    // Past a known end there is nothing to read: no system call for it.
    if (end_seen_ >= 0 && offset >= end_seen_) return 0;
    std::size_t got = 0;
    while (got < count) {
        // A pipe or terminal cannot be read at a position: it is read in order.
        const ssize_t n =
            sequential_ ? ::read(fd_.get(), into + got, count - got)
                        : ::pread(fd_.get(), into + got, count - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
        if (n < 0 && errno == ESPIPE && !sequential_) {
            sequential_ = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return got > 0 ? static_cast<long>(got) : -1;
        got += static_cast<std::size_t>(n);
        if (n == 0 || (got < count && !sequential_)) {
            // A short read of a file is its end.
            end_seen_ = offset + static_cast<std::int64_t>(got);
            break;
        }
    }
    return static_cast<long>(got);
}

long InputFile::read_at_concurrently(std::uint8_t* into, std::size_t count, std::int64_t offset) const {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n =
            ::pread(fd_.get(), into + got, count - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return got > 0 ? static_cast<long>(got) : -1;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<long>(got);
}

bool InputFile::refill() {
    if (at_end_) return false;
    buffer_start_ += static_cast<std::int64_t>(filled_);
    filled_ = next_ = 0;
    const long got = read_at(buffer_.get(), buffer_size_, buffer_start_);
    if (got <= 0) return false;
    filled_ = static_cast<std::size_t>(got);
    return true;
}

std::size_t InputFile::read(void* buffer, std::size_t count) {
    // Nothing to read (the buffer of an empty vector may be no address at all).
    if (count == 0) return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = std::min(count, filled_ - next_);
    std::memcpy(out, buffer_.get() + next_, done);
    next_ += done;
    if (done == count || at_end_) return done;
    if (count - done >= buffer_size_) {
        // A large read goes straight into the caller's memory.
        const std::int64_t offset = position();
        const long got = read_at(out + done, count - done, offset);
        if (got <= 0) return done;
        buffer_start_ = offset + got;
        filled_ = next_ = 0;
        return done + static_cast<std::size_t>(got);
    }
    while (done < count && refill()) {
        const std::size_t take = std::min(count - done, filled_);
        std::memcpy(out + done, buffer_.get(), take);
        next_ = take;
        done += take;
    }
    return done;
}

LinePiece line_piece(const char* text, std::size_t available) {
    const void* line_feed = std::memchr(text, '\n', available);
    if (!line_feed) return {available, false};
    return {static_cast<std::size_t>(static_cast<const char*>(line_feed) - text) + 1, true};
}

std::string_view cut_at_nul(const char* text, std::size_t length) {
    const void* nul = std::memchr(text, '\0', length);
    return {text, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : length};
}

bool InputFile::read_line(std::size_t max_chars, std::string& line) {
    line.clear();
    bool any = false;
    while (line.size() < max_chars) {
        if (next_ == filled_ && !refill()) break;
        const auto* start = reinterpret_cast<const char*>(buffer_.get() + next_);
        const LinePiece piece = line_piece(start, std::min(filled_ - next_, max_chars - line.size()));
        line.append(start, piece.length);
        next_ += piece.length;
        any = true;
        if (piece.ended) break;
    }
    if (!any) return false;
    const std::size_t nul = line.find('\0');
    if (nul != std::string::npos) line.resize(nul);
    return true;
}

bool InputFile::read_line(std::size_t max_chars, std::string_view& line, std::string& spill) {
    if (max_chars == 0 || (next_ == filled_ && !refill())) return false;
    const auto* start = reinterpret_cast<const char*>(buffer_.get() + next_);
    const std::size_t available = std::min(filled_ - next_, max_chars);
    const LinePiece piece = line_piece(start, available);
    if (!piece.ended && available < max_chars) {
        // The line goes on past the buffer's end (or the file ends first).
        if (!read_line(max_chars, spill)) return false;
        line = spill;
        return true;
    }
    next_ += piece.length;
    line = cut_at_nul(start, piece.length);
    return true;
}

bool InputFile::seek(std::int64_t offset) {
    if (offset < 0) {
        at_end_ = true;
        filled_ = next_ = 0;
        return false;
    }
    at_end_ = false;
    if (offset >= buffer_start_ && offset <= buffer_start_ + static_cast<std::int64_t>(filled_)) {
        next_ = static_cast<std::size_t>(offset - buffer_start_);
        return true;
    }
    buffer_start_ = offset;
    filled_ = next_ = 0;
    return true;
}

OutputFile::OutputFile(FileDescriptor fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

OutputFile::OutputFile(FileDescriptor fd, std::string path, std::shared_ptr<ReplacementSet> set)
    : fd_(std::move(fd)), path_(std::move(path)), set_(std::move(set)) {}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : buffer_(std::move(other.buffer_)),
      buffered_(std::exchange(other.buffered_, 0)),
      started_(other.started_),
      failed_(other.failed_),
      fd_(std::move(other.fd_)),
      path_(std::move(other.path_)),
      set_(std::move(other.set_)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        if (fd_.get() >= 0 && !set_) drain();  // closed unchecked, as the destructor does
        buffer_ = std::move(other.buffer_);
        buffered_ = std::exchange(other.buffered_, 0);
        started_ = other.started_;
        failed_ = other.failed_;
        fd_ = std::move(other.fd_);
        path_ = std::move(other.path_);
        set_ = std::move(other.set_);
    }
    return *this;
}

OutputFile::~OutputFile() {
    // A temporary dropped unclosed goes with its set; a file written in
    // place keeps what was written.
    if (fd_.get() >= 0 && !set_) drain();
}

namespace {

// Opens with the flags given and the usual permissions (less the umask).
std::optional<FileDescriptor> open_for_writing(const std::string& path, int flags) {
    int fd = -1;
    do fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::nullopt;
    return FileDescriptor(fd);
}

}  // namespace

std::optional<OutputFile> OutputFile::create_temporary(const std::string& path, int placement,
                                                       const std::string& exists_message, int mode) {
    std::string temporary = temporary_name_for(path);
    SignalCleanup cleanup(temporary, path.size());
    if (!cleanup.registered()) return std::nullopt;
    auto fd = open_for_writing(temporary, O_EXCL);
    if (!fd) return std::nullopt;
    if (mode >= 0) ::fchmod(fd->get(), static_cast<mode_t>(mode));
    auto set = std::make_shared<ReplacementSet>();
    set->add(std::move(temporary), path, std::move(cleanup), static_cast<ReplacementSet::Placement>(placement),
             exists_message);
    return OutputFile(std::move(*fd), path, std::move(set));
}

std::optional<OutputFile> OutputFile::create(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return std::nullopt;
        if (!S_ISREG(info.st_mode)) {
            // A device, FIFO or socket holds no older file to keep: written
            // in place, opened without waiting for a reader.
            int fd = -1;
            do fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
            while (fd < 0 && errno == EINTR);
            if (fd < 0) return std::nullopt;
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return OutputFile(FileDescriptor(fd), path);
        }
        // A file that could not be opened for writing is not replaced either.
        if (::access(path.c_str(), W_OK) != 0) return std::nullopt;
        return create_temporary(path, static_cast<int>(ReplacementSet::Placement::replace), {},
                                static_cast<int>(info.st_mode & 0777));
    }
    return create_temporary(path, static_cast<int>(ReplacementSet::Placement::replace), {}, -1);
}

std::optional<OutputFile> OutputFile::create_to_appear(const std::string& path, const std::string& exists_message) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) return std::nullopt;
    return create_temporary(path, static_cast<int>(ReplacementSet::Placement::only_new), exists_message, -1);
}

void OutputFile::replace_together(OutputFile& first, OutputFile& second) {
    if (!first.set_ || !second.set_ || first.set_ == second.set_) return;
    first.set_->take_members_of(*second.set_);
    second.set_ = first.set_;
}

std::optional<OutputFile> OutputFile::create_new(const std::string& path, const std::string& named_as) {
    auto fd = open_for_writing(path, O_EXCL);  // one open call, never over an existing file
    if (!fd) return std::nullopt;
    return OutputFile(std::move(*fd), named_as.empty() ? path : named_as);
}

OutputFile create_or_fail(const std::string& path, Creation creation, Failure::Kind kind,
                          const char* failure_format) {
    auto file = creation == Creation::exclusive ? OutputFile::create_new(path) : OutputFile::create(path);
    if (!file) {
        throw Failure(format_text(failure_format, shown(path).c_str()), kind);
    }
    return std::move(*file);
}

bool OutputFile::write_all(iovec* pieces, int count) {
    while (count > 0) {
        const ssize_t n = ::writev(fd_.get(), pieces, count);
        if (n < 0 && errno == EINTR) continue;
        // A file that takes nothing would be written to forever.
        if (n <= 0) {
            failed_ = true;
            return false;
        }
        auto left = static_cast<std::size_t>(n);
        while (count > 0 && left >= pieces->iov_len) {
            left -= pieces->iov_len;
            ++pieces;
            --count;
        }
        if (count > 0) {
            pieces->iov_base = static_cast<std::uint8_t*>(pieces->iov_base) + left;
            pieces->iov_len -= left;
        }
    }
    return true;
}

bool OutputFile::drain() {
    if (buffered_ == 0) return true;
    iovec piece{buffer_.get(), buffered_};
    buffered_ = 0;
    return write_all(&piece, 1);
}

void OutputFile::write(const void* data, std::size_t count) {
    // What reaches the file at each call is what a stdio stream with this
    // buffer hands over, so a failing write is met at the same call: the
    // buffer is filled (once it has been written from), then the full
    // buffer and the whole blocks that follow go out, and the rest is kept.
    // Here the buffer and those blocks go in one system call instead of two.
    if (count == 0) return;
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize);  // writes fill it
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::size_t room = started_ ? kBufferSize - buffered_ : 0;
    const std::size_t fill = std::min(count, room);
    std::memcpy(buffer_.get() + buffered_, bytes, fill);
    buffered_ += fill;
    std::size_t left = count - fill;
    if (left == 0) return;
    const std::size_t blocks = left - left % kBufferSize;
    iovec pieces[2] = {{buffer_.get(), buffered_}, {const_cast<std::uint8_t*>(bytes + fill), blocks}};
    iovec* first = buffered_ > 0 ? pieces : pieces + 1;
    const int count_of_pieces = static_cast<int>((pieces + (blocks > 0 ? 2 : 1)) - first);
    buffered_ = 0;
    started_ = true;
    if (count_of_pieces > 0 && !write_all(first, count_of_pieces)) throw Failure(write_error_message(path_));
    left -= blocks;
    std::memcpy(buffer_.get(), bytes + fill + blocks, left);
    buffered_ = left;
}

void OutputFile::flush() {
    if (!drain()) throw Failure(write_error_message(path_));
}

std::size_t OutputFile::write_gathered(std::span<const BytePiece> pieces) {
    flush();  // the buffered bytes come first; the descriptor's offset is the end
    // One call takes at most IOV_MAX pieces; the caller writes on from where it stopped.
    const std::size_t count = std::min<std::size_t>(pieces.size(), IOV_MAX);
    std::vector<iovec> vectors(count);
    for (std::size_t i = 0; i < count; ++i)
        vectors[i] = iovec{const_cast<std::uint8_t*>(pieces[i].data), pieces[i].size};
    for (;;) {
        const ssize_t n = ::writev(fd_.get(), vectors.data(), static_cast<int>(count));
        if (n > 0) return static_cast<std::size_t>(n);
        // A file that takes nothing would be written to forever.
        if (n == 0 || errno != EINTR) {
            failed_ = true;
            throw Failure(write_error_message(path_));
        }
    }
}

void OutputFile::preallocate(std::int64_t offset, std::int64_t count) {
    if (count <= 0) return;
    // A file kept in memory (tmpfs) gains nothing: its pages would be
    // cleared when set aside and written over after.
    struct statfs where {};
    if (::fstatfs(fd_.get(), &where) != 0 || where.f_type == TMPFS_MAGIC || where.f_type == RAMFS_MAGIC) return;
    ::fallocate(fd_.get(), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(count));
}

void OutputFile::seek(std::int64_t offset) {
    // A write that fails here marks the file, and close() reports it. The
    // buffer starts over at the new position, empty.
    drain();
    started_ = false;
    if (::lseek(fd_.get(), static_cast<off_t>(offset), SEEK_SET) < 0) failed_ = true;
}

void OutputFile::truncate(std::int64_t size) {
    // A failure marks the file, and close() reports it.
    drain();
    if (::ftruncate(fd_.get(), static_cast<off_t>(size)) != 0) failed_ = true;
}

void OutputFile::close() {
    if (fd_.get() < 0) return;
    const bool drained = drain();
    const bool closed = ::close(fd_.release()) == 0;  // checked, and never tried twice
    std::shared_ptr<ReplacementSet> set = std::move(set_);
    if (failed_ || !drained || !closed) throw Failure(write_error_message(path_));  // the temporary goes with the set
    if (set) set->member_complete();
}

std::int64_t copy_in_kernel(InputFile& from, std::int64_t offset, OutputFile& to, std::int64_t count) {
    if (count <= 0 || from.sequential_) return 0;
    to.flush();  // the buffered bytes come first; the descriptor's offset is the end
    const int out = to.fd_.get();
    std::int64_t copied = 0;
    while (copied < count) {
        loff_t at = static_cast<loff_t>(offset + copied);
        const ssize_t n = ::copy_file_range(from.fd_.get(), &at, out, nullptr,
                                            static_cast<std::size_t>(count - copied), 0);
        if (n > 0) {
            copied += n;
            continue;
        }
        if (n == 0) break;  // the input ends
        if (errno == EINTR) continue;
        // Files the kernel cannot copy between: the caller copies through buffers.
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF ||
            errno == ETXTBSY || errno == EPERM)
            break;
        throw Failure(write_error_message(to.path_));
    }
    return copied;
}

std::int64_t copy_bytes(InputFile& from, OutputFile& to, std::int64_t count) {
    char block[kBufferSize];
    std::int64_t copied = 0;
    while (copied < count) {
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(count - copied, static_cast<std::int64_t>(sizeof block)));
        const std::size_t got = from.read(block, want);
        to.write(block, got);
        copied += static_cast<std::int64_t>(got);
        if (got < want) break;
    }
    return copied;
}

std::vector<std::uint8_t> read_rest(InputFile& file) {
    // One read of the size the file has left, then blocks for whatever
    // follows (a file that grew), so no room is zeroed for the read that
    // finds the end.
    const std::int64_t left = file.size() - file.position();
    std::vector<std::uint8_t> bytes(left > 0 ? static_cast<std::size_t>(left) : 0);
    bytes.resize(file.read(bytes.data(), bytes.size()));
    constexpr std::size_t kBlock = 1 << 16;
    const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(kBlock);
    for (;;) {
        const std::size_t got = file.read(block.get(), kBlock);
        if (got == 0) return bytes;
        bytes.insert(bytes.end(), block.get(), block.get() + got);
    }
}

std::int64_t copy_rest(InputFile& from, OutputFile& to) {
    return copy_bytes(from, to, INT64_MAX);
}

}  // namespace wad
