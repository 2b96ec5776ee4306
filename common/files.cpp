#include "files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "failure.h"

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

std::unique_ptr<char[]> buffer_for(std::FILE* file) {
    auto buffer = std::make_unique<char[]>(kBufferSize);
    std::setvbuf(file, buffer.get(), _IOFBF, kBufferSize);
    return buffer;
}

bool is_regular_or_device(std::FILE* file) {
    struct stat info {};
    return fstat(fileno(file), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace

std::string write_error_message(const std::string& path) {
    return format_text("Error writing file %s.", path.c_str());
}

InputFile::InputFile(FileHandle file, std::string path)
    : file_(std::move(file)), path_(std::move(path)), buffer_(buffer_for(file_.get())) {}

std::optional<InputFile> InputFile::open(const std::string& path) {
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file || !is_regular_or_device(file.get())) return std::nullopt;
    return InputFile(std::move(file), path);
}

std::size_t InputFile::read(void* buffer, std::size_t count) {
    return std::fread(buffer, 1, count, file_.get());
}

bool InputFile::seek(std::int64_t offset) {
    if (offset < 0) {
        // Leave the stream at its end so that nothing more is read.
        fseeko(file_.get(), 0, SEEK_END);
        return false;
    }
    return fseeko(file_.get(), static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::int64_t InputFile::position() { return ftello(file_.get()); }

std::int64_t InputFile::size() {
    struct stat info {};
    if (fstat(fileno(file_.get()), &info) != 0) return 0;
    return info.st_size;
}

OutputFile::OutputFile(FileHandle file, std::string path)
    : file_(std::move(file)), path_(std::move(path)), buffer_(buffer_for(file_.get())) {}

std::optional<OutputFile> OutputFile::create(const std::string& path) {
    FileHandle file(std::fopen(path.c_str(), "w+b"));
    if (!file) return std::nullopt;
    return OutputFile(std::move(file), path);
}

std::optional<OutputFile> OutputFile::create_new(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return std::nullopt;
    FileHandle file(fdopen(fd, "w+b"));
    if (!file) {
        ::close(fd);
        return std::nullopt;
    }
    return OutputFile(std::move(file), path);
}

void OutputFile::write(const void* data, std::size_t count) {
    if (count > 0) std::fwrite(data, 1, count, file_.get());
}

void OutputFile::seek(std::int64_t offset) { fseeko(file_.get(), static_cast<off_t>(offset), SEEK_SET); }

std::int64_t OutputFile::position() { return ftello(file_.get()); }

void OutputFile::close() {
    std::FILE* file = file_.release();
    if (!file) return;
    const bool failed = std::ferror(file) != 0;
    const bool flush_failed = std::fflush(file) != 0;
    const bool close_failed = std::fclose(file) != 0;
    if (failed || flush_failed || close_failed) throw Failure(write_error_message(path_));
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

std::int64_t copy_rest(InputFile& from, OutputFile& to) {
    return copy_bytes(from, to, INT64_MAX);
}
