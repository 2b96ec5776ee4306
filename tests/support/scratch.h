// A fresh temporary directory per test, removed with everything in it at the
// end, and plain whole-file helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Names in the directory, sorted.
    std::vector<std::string> names() const;

private:
    std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);

// What a directory holds, by name: each file's bytes, and "" for anything
// else (a folder, a FIFO); and the files written back.
using FilesByName = std::map<std::string, std::string>;
FilesByName files_in(const std::string& directory);
void put_files(const std::string& directory, const FilesByName& files);

// Little-endian helpers for building fixtures.
std::string u16le(unsigned value);
std::string u32le(unsigned long value);

// And for reading what the programs wrote: the number at a byte offset
// (the bytes must be there).
unsigned u16le_at(const std::string& bytes, std::size_t at);
int s16le_at(const std::string& bytes, std::size_t at);
std::uint32_t u32le_at(const std::string& bytes, std::size_t at);
