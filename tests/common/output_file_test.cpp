// Output files: the bytes of a file dropped without close() still reach it
// (its buffer outlives the stream that flushes it), and a failed write is
// reported as it happens, naming the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>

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

TEST(OutputFile, DroppedWithoutCloseKeepsItsBytes) {
    ScratchDir dir;
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>('A' + i % 26));
    {
        auto file = OutputFile::create(dir / "dropped");
        ASSERT_TRUE(file);
        file->write(bytes.data(), bytes.size());
        // Dropped here, unclosed, with its bytes still in the buffer.
    }
    EXPECT_EQ(dir.read("dropped"), bytes);
    {
        std::optional<OutputFile> moved;
        {
            auto file = OutputFile::create(dir / "moved");
            ASSERT_TRUE(file);
            file->write_text("moved bytes");
            moved.emplace(std::move(*file));
        }
        moved->write_text(", and more");
    }
    EXPECT_EQ(dir.read("moved"), "moved bytes, and more");
    {
        auto first = OutputFile::create(dir / "first");
        auto second = OutputFile::create(dir / "second");
        ASSERT_TRUE(first && second);
        first->write_text("first bytes");
        second->write_text("second bytes");
        *first = std::move(*second);  // the first file is dropped unclosed
        first->write_text(", more");
    }
    EXPECT_EQ(dir.read("first"), "first bytes");
    EXPECT_EQ(dir.read("second"), "second bytes, more");
}

}  // namespace
