// The POSIX calls behind the platform layer: chdir, the sorted directory
// listing, stat, and renaming a file while keeping a mode.
#include "common/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace wad {

namespace platform {

void change_directory_quietly(const std::string& directory) {
    if (::chdir(directory.c_str()) != 0) {
        // Going on in the current directory is the intended fallback.
    }
}

bool is_terminal(std::FILE* stream) {
    const int descriptor = ::fileno(stream);
    return descriptor >= 0 && ::isatty(descriptor) == 1;
}

std::string environment_or(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : fallback;
}

namespace {
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
}  // namespace

std::optional<DirectoryListing> directory_entries(const std::string& directory) {
    DirectoryListing entries;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.c_str()));
    if (!dir) return std::nullopt;
    for (;;) {
        errno = 0;  // readdir tells its end from an error only by errno
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0) return std::nullopt;
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // The entry's type comes with the listing on most file systems; ask
        // only where it does not (and for links, which may point at a directory).
        bool is_dir = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) is_dir = is_directory(directory + "/" + name);
        if (!entries.add(name, is_dir, entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)) return std::nullopt;
    }
    if (!entries.sort()) return std::nullopt;
    return entries;
}

bool path_exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

namespace {

// The directory part of a path ("." for a bare name) and its last part.
std::pair<std::string, std::string> split_path(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

bool same_place(const std::string& first, const std::string& second) {
    const auto [first_directory, first_name] = split_path(first);
    const auto [second_directory, second_name] = split_path(second);
    if (first_name != second_name || first_name.empty()) return false;
    struct stat a {}, b {};
    return ::stat(first_directory.c_str(), &a) == 0 && ::stat(second_directory.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool is_directory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_regular_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool remove_file(const std::string& path) { return std::remove(path.c_str()) == 0; }

bool make_directories(const std::string& path) {
    if (path.empty() || is_directory(path)) return true;
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_directories(path.substr(0, slash))) return false;
    return ::mkdir(path.c_str(), 0777) == 0 || is_directory(path);
}

bool copy_mode(const std::string& from, const std::string& to) {
    struct stat info {};
    return ::stat(from.c_str(), &info) == 0 && ::chmod(to.c_str(), info.st_mode & 07777) == 0;
}

bool rename_file(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace platform

}  // namespace wad
