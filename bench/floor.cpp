// The floor of a benchmark step: the system calls the step cannot do without
// and nothing else. It reads a plan (made by wadbench.py from the inputs and
// from what a real run of the step wrote) and carries it out:
//
//   d PATH              list a directory (open, getdents until the end, close)
//   r PATH              read a whole file (open, reads of 1 MiB, close)
//   o PATH              open a file for positioned reads (closing the one before)
//   p OFFSET SIZE       read SIZE bytes at OFFSET of the open file (reads of 1 MiB)
//   w SIZE PATH         write PATH as the programs write every output: one stat of
//                       PATH, a temporary beside it created (PATH[wadtools-PID-N],
//                       exclusive), SIZE bytes written (1 MiB a write), closed and
//                       renamed over PATH
//   m PATH              make a directory (one that is there already is fine)
//   t PATH              make a folder that is not there as wadout -w does: under
//                       a temporary name beside it (PATH[wadtools-PID-N]); the
//                       n and s lines that follow write inside it
//   s NAME              make a folder NAME inside the temporary folder
//   n SIZE NAME         write NAME inside the temporary folder in place: created
//                       exclusive, SIZE bytes written (1 MiB a write), closed
//   T PATH              move the temporary folder onto PATH, the t line's (a
//                       rename that replaces nothing)
//
// A path is the rest of its line, spaces included. Nothing is converted; the
// bytes written are zeros.
//
//   floor PLAN          exit status 0, or 1 with a message when a call fails
//   floor -j N PLAN     the whole-file reads (r) on N threads of their own,
//                       the other lines in order on the main thread beside
//                       them: the least a step could take that reads its
//                       input files on N threads while one thread writes,
//                       with nothing waiting on anything
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kBlock = 1 << 20;

[[noreturn]] void fail(const char* what, const std::string& path) {
    std::fprintf(stderr, "floor: %s %s: %s\n", what, path.c_str(), std::strerror(errno));
    std::exit(1);
}

class Floor {
public:
    Floor() : block_(new char[kBlock]), pid_(getpid()) { std::memset(block_, 0, kBlock); }
    ~Floor() {
        close_input();
        delete[] block_;
    }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    void list(const std::string& path) {
        DIR* dir = opendir(path.c_str());
        if (!dir) fail("cannot list", path);
        while (readdir(dir)) {
        }
        closedir(dir);
    }

    void read_whole(const std::string& path) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) fail("cannot open", path);
        ssize_t got;
        while ((got = read(fd, block_, kBlock)) > 0) {
        }
        if (got < 0) fail("cannot read", path);
        close(fd);
    }

    void open_input(const std::string& path) {
        close_input();
        input_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (input_ < 0) fail("cannot open", path);
        input_path_ = path;
    }

    void read_at(long long offset, long long size) {
        while (size > 0) {
            const std::size_t count = size < static_cast<long long>(kBlock) ? static_cast<std::size_t>(size) : kBlock;
            const ssize_t got = pread(input_, block_, count, offset);
            if (got < 0) fail("cannot read", input_path_);
            if (got == 0) break;
            offset += got;
            size -= got;
        }
    }

    void write_file(const std::string& path, long long size) {
        // The stat tells a program whether the name is free, a file or a folder.
        struct stat status;
        if (fstatat(AT_FDCWD, path.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 && errno != ENOENT)
            fail("cannot stat", path);
        const std::string temporary = temporary_name(path);
        write_new(temporary, size);
        if (rename(temporary.c_str(), path.c_str()) != 0) fail("cannot rename", temporary);
    }

    void stage_folder(const std::string& path) {
        staged_ = path;
        staged_temporary_ = temporary_name(path);
        if (mkdir(staged_temporary_.c_str(), 0777) != 0) fail("cannot make directory", staged_temporary_);
    }

    void make_staged_directory(const std::string& name) { make_directory(staged_temporary_ + "/" + name); }

    void write_staged(const std::string& name, long long size) { write_new(staged_temporary_ + "/" + name, size); }

    void place_folder(const std::string& path) {
        if (path != staged_) fail("no temporary folder for", path);
        if (renameat2(AT_FDCWD, staged_temporary_.c_str(), AT_FDCWD, staged_.c_str(), RENAME_NOREPLACE) != 0)
            fail("cannot rename", staged_temporary_);
    }

    void make_directory(const std::string& path) {
        if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) fail("cannot make directory", path);
    }

private:
    std::string temporary_name(const std::string& path) {
        return path + "[wadtools-" + std::to_string(pid_) + "-" + std::to_string(made_++) + "]";
    }

    // Creates a file that is not there, writes it with size bytes, closes it.
    void write_new(const std::string& path, long long size) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) fail("cannot create", path);
        while (size > 0) {
            const std::size_t count = size < static_cast<long long>(kBlock) ? static_cast<std::size_t>(size) : kBlock;
            const ssize_t put = write(fd, block_, count);
            if (put <= 0) fail("cannot write", path);
            size -= put;
        }
        if (close(fd) != 0) fail("cannot close", path);
    }

    void close_input() {
        if (input_ >= 0) close(input_);
        input_ = -1;
    }

    char* block_;
    const pid_t pid_;
    unsigned long long made_ = 0;
    int input_ = -1;
    std::string input_path_;
    std::string staged_;            // the folder of the t line
    std::string staged_temporary_;  // and its temporary name
};

void carry_out(Floor& floor, const std::string& line) {
    if (line.size() < 2) return;
    const char* rest = line.c_str() + 2;
    long long first = 0, second = 0;
    int used = 0;
    switch (line[0]) {
        case 'd': floor.list(rest); break;
        case 'r': floor.read_whole(rest); break;
        case 'o': floor.open_input(rest); break;
        case 'm': floor.make_directory(rest); break;
        case 't': floor.stage_folder(rest); break;
        case 's': floor.make_staged_directory(rest); break;
        case 'T': floor.place_folder(rest); break;
        case 'n':
            if (std::sscanf(rest, "%lld %n", &first, &used) != 1) fail("bad plan line", line);
            floor.write_staged(rest + used, first);
            break;
        case 'p':
            if (std::sscanf(rest, "%lld %lld", &first, &second) != 2) fail("bad plan line", line);
            floor.read_at(first, second);
            break;
        case 'w':
            if (std::sscanf(rest, "%lld %n", &first, &used) != 1) fail("bad plan line", line);
            floor.write_file(rest + used, first);
            break;
        default: fail("bad plan line", line);
    }
}

// The whole-file reads of a plan on threads of their own, each taking the
// next file until none is left.
class Readers {
public:
    Readers(std::vector<std::string> paths, unsigned count) : paths_(std::move(paths)) {
        for (unsigned i = 0; i < count; ++i)
            threads_.emplace_back([this] {
                Floor floor;
                for (std::size_t k; (k = next_.fetch_add(1)) < paths_.size();) floor.read_whole(paths_[k]);
            });
    }
    Readers(const Readers&) = delete;
    Readers& operator=(const Readers&) = delete;
    ~Readers() {
        for (std::thread& thread : threads_) thread.join();
    }

private:
    const std::vector<std::string> paths_;
    std::atomic<std::size_t> next_ = 0;
    std::vector<std::thread> threads_;
};

}  // namespace

int main(int argc, char** argv) {
    const auto usage = [] {
        std::fprintf(stderr, "usage: floor [-j N] PLAN   (N from 1 to 64)\n");
        return 2;
    };
    unsigned readers = 0;
    if (argc == 4 && std::strcmp(argv[1], "-j") == 0) {
        char* end = nullptr;
        const long count = std::strtol(argv[2], &end, 10);
        if (*end != '\0' || count < 1 || count > 64) return usage();
        readers = static_cast<unsigned>(count);
        argv += 2;
        argc -= 2;
    }
    if (argc != 2) return usage();
    std::FILE* plan = std::fopen(argv[1], "r");
    if (!plan) fail("cannot open", argv[1]);
    // Without reader threads each line is carried out as it is read; with
    // them the plan is read whole first, so that they have every file.
    Floor floor;
    std::vector<std::string> lines;
    std::vector<std::string> reads;
    char* text = nullptr;
    std::size_t capacity = 0;
    ssize_t length;
    while ((length = getline(&text, &capacity, plan)) > 0) {
        std::string line(text, static_cast<std::size_t>(length));
        if (line.back() == '\n') line.pop_back();
        if (readers == 0)
            carry_out(floor, line);
        else if (line.size() >= 2 && line[0] == 'r')
            reads.push_back(line.substr(2));
        else
            lines.push_back(std::move(line));
    }
    std::free(text);
    std::fclose(plan);
    if (readers > 0) {
        Readers reading(std::move(reads), readers);
        for (std::string& line : lines) carry_out(floor, line);
    }
    return 0;
}
