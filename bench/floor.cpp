// The floor of a benchmark step: the system calls the step cannot do without
// and nothing else. It reads a plan (made by wadbench.py from the inputs and
// from what a real run of the step wrote) and carries it out:
//
//   d PATH              list a directory (open, getdents until the end, close)
//   r PATH              read a whole file (open, reads of 1 MiB, close)
//   o PATH              open a file for positioned reads (closing the one before)
//   p OFFSET SIZE       read SIZE bytes at OFFSET of the open file (reads of 1 MiB)
//   w SIZE PATH         create or truncate PATH, write SIZE bytes (1 MiB a write), close
//
// A path is the rest of its line, spaces included. Nothing is converted; the
// bytes written are zeros.
//
//   floor PLAN          exit status 0, or 1 with a message when a call fails
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kBlock = 1 << 20;

[[noreturn]] void fail(const char* what, const std::string& path) {
    std::fprintf(stderr, "floor: %s %s: %s\n", what, path.c_str(), std::strerror(errno));
    std::exit(1);
}

class Floor {
public:
    Floor() : block_(new char[kBlock]) { std::memset(block_, 0, kBlock); }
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
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) fail("cannot create", path);
        while (size > 0) {
            const std::size_t count = size < static_cast<long long>(kBlock) ? static_cast<std::size_t>(size) : kBlock;
            const ssize_t put = write(fd, block_, count);
            if (put <= 0) fail("cannot write", path);
            size -= put;
        }
        if (close(fd) != 0) fail("cannot close", path);
    }

private:
    void close_input() {
        if (input_ >= 0) close(input_);
        input_ = -1;
    }

    char* block_;
    int input_ = -1;
    std::string input_path_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: floor PLAN\n");
        return 2;
    }
    std::FILE* plan = std::fopen(argv[1], "r");
    if (!plan) fail("cannot open", argv[1]);
    Floor floor;
    char* line = nullptr;
    std::size_t capacity = 0;
    ssize_t length;
    while ((length = getline(&line, &capacity, plan)) > 0) {
        if (line[length - 1] == '\n') line[--length] = '\0';
        if (length < 2) continue;
        char* rest = line + 2;
        long long first = 0, second = 0;
        int used = 0;
        switch (line[0]) {
            case 'd': floor.list(rest); break;
            case 'r': floor.read_whole(rest); break;
            case 'o': floor.open_input(rest); break;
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
    std::free(line);
    std::fclose(plan);
    return 0;
}
