// Removal walks the folder with getdents64 and unlinkat on descriptors: no
// allocation, no lock, nothing a signal's handler may not call.
#include "common/folder_removal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wad {

namespace {

// How deep removal goes: a staged tree holds folders of files (two levels
// below it), and one more is allowed; anything deeper stays (not the
// programs').
constexpr int kDeepest = 3;

// Removes what the open folder holds; true when it was all removed.
bool remove_contents(int folder, int depth) {
    // Removing while listing may move entries the listing has passed: the
    // listing starts again until a whole pass removes nothing.
    for (int pass = 0; pass < 16; ++pass) {
        bool removed_any = false;
        bool kept_any = false;
        ::lseek(folder, 0, SEEK_SET);
        alignas(8) char buffer[4096];
        long got;
        while ((got = ::getdents64(folder, buffer, sizeof buffer)) > 0) {
            for (long at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
                at += entry->d_reclen;
                const char* name = entry->d_name;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
                if (::unlinkat(folder, name, 0) == 0) {
                    removed_any = true;
                    continue;
                }
                if ((errno == EISDIR || errno == EPERM) && depth < kDeepest) {
                    const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (inner >= 0) {
                        remove_contents(inner, depth + 1);
                        ::close(inner);
                    }
                    if (::unlinkat(folder, name, AT_REMOVEDIR) == 0) {
                        removed_any = true;
                        continue;
                    }
                }
                kept_any = true;
            }
        }
        if (!kept_any && !removed_any) return true;
        if (!removed_any) return false;
    }
    return false;
}

}  // namespace

void remove_folder(const char* path) {
    const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    remove_contents(folder, 1);
    ::close(folder);
    ::rmdir(path);
}

bool move_folder_into_place(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // No such rename here: where nothing is there, a plain rename (which
    // replaces an empty folder at most).
    struct stat info {};
    if (::lstat(to, &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from, to) == 0;
}

}  // namespace wad
