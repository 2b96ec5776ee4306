// Buffered binary files with RAII. Inputs are always opened read-only; outputs
// are created (or truncated, or created exclusively) and checked when they
// are closed, so a failed write is reported with the file's name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

class InputFile {
public:
    // Opens an existing file for reading; nothing when it cannot be opened
    // (missing, a directory, no permission).
    static std::optional<InputFile> open(const std::string& path);

    const std::string& path() const { return path_; }

    // Reads up to count bytes; returns how many arrived (short at the end).
    std::size_t read(void* buffer, std::size_t count);
    // Reads one byte; -1 at the end of the file.
    int get() { return std::getc(file_.get()); }

    // Positions at an offset from the start; false for a negative offset or
    // one the system refuses. Reading past the end then delivers nothing.
    bool seek(std::int64_t offset);
    std::int64_t position();
    std::int64_t size();

private:
    InputFile(FileHandle file, std::string path);
    FileHandle file_;
    std::string path_;
    std::unique_ptr<char[]> buffer_;
};

class OutputFile {
public:
    // Creates the file, truncating one of the same name.
    static std::optional<OutputFile> create(const std::string& path);
    // Creates the file only when no file of that name exists.
    static std::optional<OutputFile> create_new(const std::string& path);

    OutputFile(OutputFile&&) noexcept = default;
    OutputFile& operator=(OutputFile&&) noexcept = default;
    ~OutputFile() = default;  // an unclosed file is closed unchecked

    const std::string& path() const { return path_; }

    void write(const void* data, std::size_t count);
    void put(std::uint8_t byte) { std::putc(byte, file_.get()); }
    void write_text(const std::string& text) { write(text.data(), text.size()); }
    // Moves the write position (used to fill in a table written earlier).
    void seek(std::int64_t offset);
    std::int64_t position();

    // Flushes and closes; a write that failed on the way throws a Failure
    // naming the file.
    void close();

private:
    OutputFile(FileHandle file, std::string path);
    FileHandle file_;
    std::string path_;
    std::unique_ptr<char[]> buffer_;
};

// Copies count bytes from the input's current position to the output in
// blocks; returns how many were copied (fewer when the input ends first).
std::int64_t copy_bytes(InputFile& from, OutputFile& to, std::int64_t count);

// Copies from the input's current position to its end; returns the count.
std::int64_t copy_rest(InputFile& from, OutputFile& to);

// The message of a failed write, naming the file.
std::string write_error_message(const std::string& path);
