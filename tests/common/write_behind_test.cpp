// Files written behind: what the console shows and what is left on disk are
// those of writing each file in its turn, also when one of them fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/write_behind.h"
#include "tests/support/scratch.h"

using namespace wad;

namespace {

// A console writing into memory.
class MemoryConsole {
public:
    MemoryConsole() : stream_(open_memstream(&text_, &size_)), console(stream_, stdin) {}
    ~MemoryConsole() {
        std::fclose(stream_);
        std::free(text_);
    }
    std::string text() {
        std::fflush(stream_);
        return std::string(text_, size_);
    }

private:
    char* text_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;

public:
    Console console;
};

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::string numbered(const char* stem, int i) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%d", stem, i);
    return name;
}

OutputFile created(WriteBehind& behind, const std::string& path) {
    auto file = OutputFile::create_new(path);
    EXPECT_TRUE(file) << path;
    behind.created(path);
    return std::move(*file);
}

}  // namespace

// Many files, more than are held at once: each holds its bytes, and each
// line printed after a file was handed over shows once it is written, in
// the order printed.
TEST(WriteBehind, FilesAndLinesInTheirOrder) {
    ScratchDir dir;
    MemoryConsole out;
    std::string expected;
    {
        WriteBehind behind(out.console);
        for (int i = 0; i < 300; ++i) {
            const std::string path = dir / numbered("f", i);
            behind.finish(created(behind, path), bytes_of(std::string(static_cast<std::size_t>(i * 97), 'a' + i % 26)));
            out.console.print("wrote %d\n", i);
            expected += numbered("wrote ", i) + "\n";
        }
        behind.settle();
        EXPECT_EQ(out.text(), expected);
    }
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(dir.read(numbered("f", i)), std::string(static_cast<std::size_t>(i * 97), 'a' + i % 26));
}

// The second of four files cannot be written (/dev/full): settling throws
// its failure, the console shows what was printed before it was handed
// over, the files created after it are gone, and the one created before it
// but handed over after it stays as it was created, empty.
TEST(WriteBehind, AFailedFileUndoesWhatCameAfterIt) {
    ScratchDir dir;
    MemoryConsole out;
    WriteBehind behind(out.console);
    behind.finish(created(behind, dir / "first"), bytes_of("one"));
    out.console.print("first written\n");
    OutputFile later = created(behind, dir / "later");
    auto full = OutputFile::create("/dev/full");
    ASSERT_TRUE(full);
    // The failure is thrown by the first call that finds it: one of the
    // handovers after it, or at the latest the settling.
    try {
        behind.finish(std::move(*full), bytes_of("never"));
        out.console.begin_result_line("an open line... ");
        behind.finish(std::move(later), bytes_of("two"));
        const OutputFile third = created(behind, dir / "third");
        behind.finish(created(behind, dir / "fourth"), bytes_of("four"));
        out.console.print("after\n");
        behind.settle();
        FAIL() << "settled without the failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.message(), "Error writing file /dev/full.");
    }
    EXPECT_EQ(out.text(), "first written\n");
    EXPECT_EQ(dir.read("first"), "one");
    EXPECT_EQ(dir.read("later"), "");
    EXPECT_FALSE(dir.exists("third"));
    EXPECT_FALSE(dir.exists("fourth"));
    // Nothing is held any longer, and the open line is gone with the rest:
    // the failure's message comes next, as it would have.
    out.console.end_open_line();
    out.console.print("Error\n");
    EXPECT_EQ(out.text(), "first written\nError\n");
}
