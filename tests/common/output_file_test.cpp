// Output files: the bytes of a file dropped without close() still reach it,
// and the bytes reach the file when a stdio stream would hand them over.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <filesystem>
#include <new>
#include <vector>

#include "common/files.h"
#include "tests/support/scratch.h"

using namespace wad;

// Freed arrays are overwritten before they go back to the heap, so a stream
// that flushes from a buffer already freed writes these bytes instead of
// its own (the C library's reads are invisible to AddressSanitizer, which
// brings its own allocator; that build leaves the heap alone).
#if !defined(__SANITIZE_ADDRESS__)
__attribute__((noinline)) void* operator new[](std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete[](void* p) noexcept {
    if (p) {
        std::memset(p, '#', malloc_usable_size(p));
        asm volatile("" : : "r"(p) : "memory");  // the fill is kept, though free() follows
    }
    std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { operator delete[](p); }
#endif

namespace {

// A file written in place keeps what was written, closed or not.
TEST(OutputFile, DroppedWithoutCloseKeepsItsBytes) {
    ScratchDir dir;
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>('A' + i % 26));
    {
        auto file = OutputFile::create_new(dir / "dropped");
        ASSERT_TRUE(file);
        file->write(bytes.data(), bytes.size());
        // Dropped here, unclosed, with its bytes still in the buffer.
    }
    EXPECT_EQ(dir.read("dropped"), bytes);
    {
        std::optional<OutputFile> moved;
        {
            auto file = OutputFile::create_new(dir / "moved");
            ASSERT_TRUE(file);
            file->write_text("moved bytes");
            moved.emplace(std::move(*file));
        }
        moved->write_text(", and more");
    }
    EXPECT_EQ(dir.read("moved"), "moved bytes, and more");
    {
        auto first = OutputFile::create_new(dir / "first");
        auto second = OutputFile::create_new(dir / "second");
        ASSERT_TRUE(first && second);
        first->write_text("first bytes");
        second->write_text("second bytes");
        *first = std::move(*second);  // the first file is dropped unclosed
        first->write_text(", more");
    }
    EXPECT_EQ(dir.read("first"), "first bytes");
    EXPECT_EQ(dir.read("second"), "second bytes, more");
}

// A file made by create() appears only when closed complete: dropped
// unclosed, or failed, it leaves the older file of its name as it was and
// no temporary; closed, it replaces it whole and takes its permission bits.
// Two files made to go together appear only when both are complete.
TEST(OutputFile, ReplacesAnOlderFileOnlyWhenComplete) {
    ScratchDir dir;
    dir.write("kept", "older bytes");
    std::filesystem::permissions(dir / "kept", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    {
        auto file = OutputFile::create(dir / "kept");
        ASSERT_TRUE(file);
        file->write_text(std::string(200000, 'n'));
        file->flush();
        EXPECT_EQ(dir.read("kept"), "older bytes");
        EXPECT_EQ(dir.names().size(), 2u);  // and its temporary
    }
    EXPECT_EQ(dir.read("kept"), "older bytes");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"kept"});
    {
        auto file = OutputFile::create(dir / "kept");
        ASSERT_TRUE(file);
        file->write_text("newer bytes");
        file->close();
    }
    EXPECT_EQ(dir.read("kept"), "newer bytes");
    EXPECT_EQ(std::filesystem::status(dir / "kept").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"kept"});

    dir.write("A.PCX", "old image");
    dir.write("A.dgh", "old header");
    for (const bool image_closed : {false, true}) {
        auto image = OutputFile::create(dir / "A.PCX");
        auto header = OutputFile::create(dir / "A.dgh");
        ASSERT_TRUE(image && header);
        OutputFile::replace_together(*image, *header);
        image->write_text("new image");
        header->write_text("new header");
        header->close();
        EXPECT_EQ(dir.read("A.dgh"), "old header");  // waits for the image
        if (image_closed) image->close();
        else image.reset();  // the image failed: neither is replaced
        EXPECT_EQ(dir.read("A.PCX"), image_closed ? "new image" : "old image");
        EXPECT_EQ(dir.read("A.dgh"), image_closed ? "new header" : "old header");
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.PCX", "A.dgh", "kept"}));
}

// A file that must not replace one appears only when complete, and never
// over a file that took its name meanwhile; it is refused at once when the
// name is taken already.
TEST(OutputFile, AppearsOnlyWhereNoFileIs) {
    ScratchDir dir;
    dir.write("taken", "theirs");
    EXPECT_FALSE(OutputFile::create_to_appear(dir / "taken", "exists"));
    auto file = OutputFile::create_to_appear(dir / "new", "new exists");
    ASSERT_TRUE(file);
    file->write_text("ours");
    dir.write("new", "came meanwhile");
    try {
        file->close();
        ADD_FAILURE() << "closed over a file";
    } catch (const wad::Failure& failure) {
        EXPECT_EQ(failure.message(), "new exists");
    }
    file.reset();
    EXPECT_EQ(dir.read("new"), "came meanwhile");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"new", "taken"}));
    auto other = OutputFile::create_to_appear(dir / "other", "other exists");
    ASSERT_TRUE(other);
    other->write_text("complete");
    other->close();
    EXPECT_EQ(dir.read("other"), "complete");
}

// What reaches the file at each call is what a stdio stream with a buffer
// of 64 KB hands over, so a write that fails (a full disk) fails at the
// same call, after the same console lines. Each step's file size is
// compared, over writes that fit, fill, pass and span several buffers,
// flushes and seeks back to fill in a table.
TEST(OutputFile, HandsOverTheBytesAStdioStreamWould) {
    constexpr std::size_t kStream = 1 << 16;
    struct Step {
        char op;  // 'w' write, 'f' flush, 's' seek
        std::size_t value;
    };
    const std::vector<std::vector<Step>> cases = {
        {{'w', 100}, {'w', 70000}, {'w', 5}, {'w', 65536}, {'w', 200000}, {'w', 3}},
        {{'w', 65536}, {'w', 1}, {'w', 65535}, {'w', 65536}, {'w', 131072}, {'w', 131073}},
        {{'w', 65535}, {'w', 1}, {'w', 1}, {'f', 0}, {'w', 70000}, {'w', 65536}},
        {{'w', 200000}, {'s', 0}, {'w', 80}, {'w', 70000}, {'s', 10}, {'w', 65536}, {'w', 100}},
        {{'w', 40000}, {'w', 40000}, {'w', 40000}, {'f', 0}, {'f', 0}, {'w', 140000}},
    };
    std::string bytes(600000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
    for (std::size_t c = 0; c < cases.size(); ++c) {
        ScratchDir dir;
        auto ours = OutputFile::create_new(dir / "ours");  // in place: its size is seen as it grows
        std::FILE* stream = std::fopen((dir / "stdio").c_str(), "w+b");
        ASSERT_TRUE(ours && stream);
        std::vector<char> buffer(kStream);
        std::setvbuf(stream, buffer.data(), _IOFBF, buffer.size());
        std::size_t from = 0;
        for (std::size_t k = 0; k < cases[c].size(); ++k) {
            const Step step = cases[c][k];
            if (step.op == 'w') {
                ours->write(bytes.data() + from, step.value);
                ASSERT_EQ(std::fwrite(bytes.data() + from, 1, step.value, stream), step.value);
                from += step.value;
            } else if (step.op == 'f') {
                ours->flush();
                std::fflush(stream);
            } else {
                ours->seek(static_cast<std::int64_t>(step.value));
                std::fseek(stream, static_cast<long>(step.value), SEEK_SET);
            }
            EXPECT_EQ(std::filesystem::file_size(dir / "ours"), std::filesystem::file_size(dir / "stdio"))
                << "case " << c << ", step " << k;
        }
        ours->close();
        std::fclose(stream);
        EXPECT_EQ(dir.read("ours"), dir.read("stdio")) << "case " << c;
    }
}

// Space set aside ahead of the writes leaves the file's size to them: a
// file that ends before the space does (a run cut short) holds only its
// bytes, and writes into the space land where they belong.
TEST(OutputFile, PreallocatedSpaceLeavesTheSizeToTheWrites) {
    ScratchDir dir;
    {
        auto file = OutputFile::create(dir / "short");
        ASSERT_TRUE(file);
        file->write_text("head");
        file->flush();
        file->preallocate(4, 1 << 20);
        file->write_text("tail");
        file->close();
    }
    EXPECT_EQ(dir.read("short"), "headtail");
    EXPECT_EQ(std::filesystem::file_size(dir / "short"), 8u);

    std::string bytes(300000, 'x');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
    {
        auto file = OutputFile::create(dir / "filled");
        ASSERT_TRUE(file);
        file->preallocate(0, static_cast<std::int64_t>(bytes.size()));
        file->write(bytes.data(), bytes.size());
        file->close();
    }
    EXPECT_EQ(dir.read("filled"), bytes);
}

}  // namespace
