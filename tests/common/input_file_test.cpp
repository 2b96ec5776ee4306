// InputFile: positioned and sequential reads agree with the file's bytes,
// pipes are read in order, and lines are read at a bounded length.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "common/files.h"
#include "tests/support/scratch.h"

using namespace wad;

namespace {

// Seeks inside and outside the block buffer, short reads at the end, and
// large reads that bypass the buffer all see the file's bytes.
TEST(InputFile, ReadsWhatTheFileHoldsWhereverItSeeks) {
    ScratchDir dir;
    std::string bytes;
    for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>(i * 7 + i / 256));
    dir.write("f", bytes);
    auto file = InputFile::open(dir / "f");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 300000);
    std::string got(10, '\0');
    for (std::int64_t at : {0L, 5L, 70000L, 65530L, 299995L, 12L, 131072L}) {
        ASSERT_TRUE(file->seek(at));
        const std::size_t n = file->read(got.data(), got.size());
        EXPECT_EQ(std::string(got.data(), n), bytes.substr(static_cast<std::size_t>(at), 10)) << at;
        EXPECT_EQ(file->position(), at + static_cast<std::int64_t>(n));
    }
    std::string large(200000, '\0');
    ASSERT_TRUE(file->seek(1000));
    ASSERT_EQ(file->get(), static_cast<unsigned char>(bytes[1000]));
    EXPECT_EQ(file->read(large.data(), large.size()), large.size());
    EXPECT_EQ(large, bytes.substr(1001, 200000));
    EXPECT_FALSE(file->seek(-1));
    EXPECT_EQ(file->get(), -1);
    ASSERT_TRUE(file->seek(400000));
    EXPECT_EQ(file->read(got.data(), got.size()), 0u);
    ASSERT_TRUE(file->seek(299999));
    EXPECT_EQ(file->get(), static_cast<unsigned char>(bytes[299999]));
    EXPECT_EQ(file->get(), -1);
    EXPECT_FALSE(InputFile::open(dir.path()));  // a directory is no input

    // Reading nothing into nowhere (an empty vector's data()) reads nothing.
    dir.write("empty", "");
    auto empty = InputFile::open(dir / "empty");
    ASSERT_TRUE(empty);
    std::vector<std::uint8_t> none;
    EXPECT_EQ(empty->read(none.data(), none.size()), 0u);
    ASSERT_TRUE(file->seek(0));
    EXPECT_EQ(file->read(nullptr, 0), 0u);
}

// A pipe cannot be read at a position; it is read in order all the same.
// A pipe (or FIFO) is no input: it is refused at once with its cause, never
// read or waited on.
TEST(InputFile, RefusesAPipe) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string why;
    EXPECT_FALSE(InputFile::open("/proc/self/fd/" + std::to_string(fds[0]), &why));
    EXPECT_EQ(why, "not a regular file: a FIFO or pipe");
    EXPECT_FALSE(InputFile::open("/dev/zero", &why));
    EXPECT_EQ(why, "not a regular file: a device");
    close(fds[0]);
    close(fds[1]);
}

// Lines of at most N characters up to a line feed, a longer line in pieces,
// each cut at a NUL; the block buffer's edges change nothing.
TEST(InputFile, ReadsLinesOfBoundedLength) {
    ScratchDir dir;
    dir.write("f", std::string("AB\r\nCDEFGHI\n\nX\0Y\nlast", 21));
    auto file = InputFile::open(dir / "f");
    ASSERT_TRUE(file);
    std::vector<std::string> lines;
    for (std::string line; file->read_line(4, line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"AB\r\n", "CDEF", "GHI\n", "\n", "X", "last"}));

    std::string bytes;
    for (int i = 0; i < 20000; ++i) bytes += "line " + std::to_string(i) + "\n";
    dir.write("long", bytes);
    file = InputFile::open(dir / "long");
    ASSERT_TRUE(file);
    std::string text;
    for (std::string line; file->read_line(7, line);) {
        EXPECT_LE(line.size(), 7u);
        text += line;
    }
    EXPECT_EQ(text, bytes);
    EXPECT_FALSE(file->seek(-1));
    std::string line;
    EXPECT_FALSE(file->read_line(7, line));
}

// Lines read as views are the lines read as strings, at the same positions:
// lines cut at a NUL, longer than the limit, across the 64 KB block
// buffer's edges and at the end of a file without a final line feed.
TEST(InputFile, ReadsLineViewsAsItReadsLines) {
    ScratchDir dir;
    std::string bytes;
    for (int i = 0; bytes.size() < 200000; ++i) {
        bytes += std::string(static_cast<std::size_t>(i * 37 % 700), static_cast<char>('A' + i % 26));
        if (i % 5 == 0) bytes += std::string("x\0y", 3);
        bytes += i % 3 == 0 ? "\r\n" : "\n";
    }
    bytes += "last";
    dir.write("f", bytes);
    for (const std::size_t max_chars : {7u, 499u, 100000u}) {
        auto as_strings = InputFile::open(dir / "f");
        auto as_views = InputFile::open(dir / "f");
        ASSERT_TRUE(as_strings && as_views);
        std::string line, spill;
        std::string_view view;
        std::size_t count = 0;
        while (as_strings->read_line(max_chars, line)) {
            ASSERT_TRUE(as_views->read_line(max_chars, view, spill)) << count;
            ASSERT_EQ(view, line) << max_chars << " " << count;
            ASSERT_EQ(as_views->position(), as_strings->position()) << count;
            ++count;
        }
        EXPECT_FALSE(as_views->read_line(max_chars, view, spill));
        EXPECT_GT(count, 500u);
    }
}

// Opened ahead of its use, only a regular file is opened at all: a FIFO, a
// device, a directory or a missing name gives nothing, at once.
TEST(InputFileAhead, OnlyARegularFileIsOpened) {
    ScratchDir dir;
    dir.write("f", "abc");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir / "d").c_str(), 0700), 0);
    auto file = InputFile::open_to_take_whole(dir / "f");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 3);
    EXPECT_EQ(file->path(), dir / "f");
    for (const std::string& other : {dir / "fifo", dir / "d", dir / "missing", std::string("/dev/null")})
        EXPECT_FALSE(InputFile::open_to_take_whole(other)) << other;
}

// The first block read ahead, or on its turn by a reader that takes small
// files whole: a file it holds whole is all in memory (its contents) in a
// buffer of its size, and reads, seeks and the end are what they are for a
// file read plainly; a larger file keeps its descriptor and is read on.
TEST(InputFileAhead, AFileReadWholeIsReadFromMemory) {
    ScratchDir dir;
    std::string bytes;
    for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>(i * 13 + i / 251));
    {
        const auto open = &InputFile::open_to_take_whole;
        for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{600}, InputFile::kBlockSize - 1,
                                       InputFile::kBlockSize, InputFile::kBlockSize + 1, std::size_t{200000}}) {
            SCOPED_TRACE(size);
            const std::string content = bytes.substr(0, size);
            dir.write("f", content);
            auto file = open(dir / "f", nullptr);
            ASSERT_TRUE(file);
            EXPECT_EQ(file->buffer_size(), size < InputFile::kBlockSize ? std::max<std::size_t>(size + 1, 512)
                                                                        : InputFile::kBlockSize);
            file->read_first_block();
            const auto whole = file->contents();
            if (size < InputFile::kBlockSize) {
                dir.write("f", "changed after it was read");  // a file read whole is not read again
                ASSERT_TRUE(whole);
                EXPECT_EQ(std::string(whole->begin(), whole->end()), content);
                std::string got(size + 10, '\0');
                ASSERT_TRUE(file->seek(size / 2));
                EXPECT_EQ(file->read(got.data(), got.size()), size - size / 2);
                EXPECT_EQ(got.substr(0, size - size / 2), content.substr(size / 2));
                if (size > 0) {
                    EXPECT_FALSE(file->contents());  // read from since
                }
                EXPECT_EQ(file->get(), -1);
            } else {
                EXPECT_FALSE(whole);
                std::string got(size, '\0');
                EXPECT_EQ(file->read(got.data(), got.size()), size);
                EXPECT_EQ(got.substr(0, InputFile::kBlockSize), content.substr(0, InputFile::kBlockSize));
            }
        }
    }
}

}  // namespace
