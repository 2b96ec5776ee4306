// Temporary test directories (made under the system's temporary directory,
// removed whole) and the whole-file helpers.
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>


namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "wadtest.XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so the pattern must be writable and path_ is taken
    // only afterwards. A throw here leaves no object, so the destructor does not run.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code error;
    // Give back write permission that a test took away, so everything goes.
    for (auto it = fs::recursive_directory_iterator(path_, error); !error && it != fs::end(it);
         it.increment(error)) {
        // Links are skipped because is_directory and permissions both follow them, and the change
        // would land on the target, perhaps outside the scratch directory. The permission is added
        // before the iterator advances, since advancing is what opens the folder.
        if (it->is_directory(error) && !it->is_symlink(error))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    // The walk yields only what lies below path_, so the top directory gets its own turn.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(path_, error);
}

void ScratchDir::write(const std::string& name, const std::string& bytes) const { write_file(*this / name, bytes); }
std::string ScratchDir::read(const std::string& name) const { return read_file(*this / name); }
bool ScratchDir::exists(const std::string& name) const { return file_exists(*this / name); }

std::vector<std::string> ScratchDir::names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Non-fatal: the test is marked failed but goes on with an empty string.
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

bool file_exists(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a dangling symlink counts as existing.
    return lstat(path.c_str(), &info) == 0;
}

FilesByName files_in(const std::string& directory) {
    FilesByName files;
    for (const auto& entry : fs::directory_iterator(directory))
        files[entry.path().filename().string()] = entry.is_regular_file() ? read_file(entry.path().string()) : "";
    return files;
}

void put_files(const std::string& directory, const FilesByName& files) {
    // Files in the directory that the map does not name are left alone.
    for (const auto& [name, bytes] : files) write_file(directory + "/" + name, bytes);
}

std::string u16le(unsigned value) {
    // 0x1234 gives the bytes 34 12; higher bits are dropped. The braces list two characters, so
    // zero bytes are kept.
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string u32le(unsigned long value) {
    return u16le(static_cast<unsigned>(value & 0xFFFF)) + u16le(static_cast<unsigned>((value >> 16) & 0xFFFF));
}

unsigned u16le_at(const std::string& bytes, std::size_t at) {
    // Going through unsigned char keeps bytes from 0x80 up from sign-extending where char is
    // signed.
    return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

// The bytes FE FF read as 0xFFFE, which becomes -2.
int s16le_at(const std::string& bytes, std::size_t at) { return static_cast<std::int16_t>(u16le_at(bytes, at)); }

std::uint32_t u32le_at(const std::string& bytes, std::size_t at) {
    // The low half comes first: 78 56 34 12 gives 0x5678 and 0x1234, joined as 0x12345678.
    return u16le_at(bytes, at) | (static_cast<std::uint32_t>(u16le_at(bytes, at + 2)) << 16);
}
