// Installs the built programs and their manual pages into a scratch prefix
// with `cmake --install`, then checks that the programs run from there and
// that each page renders without a warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"


namespace {

// The programs are built into the top of the build directory.
std::string build_dir() { return std::filesystem::path(WADOUT_EXE).parent_path().string(); }

// Text without a newline comes back whole, since find then gives npos and substr clamps the
// length; empty output gives an empty string.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// A failed stat ends the test before info is read. Symbolic links are followed, and only the
// owner's execute bit counts, not whether the current user may run the file.
bool is_executable_file(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

class Installed : public ::testing::Test {
protected:
    // Runs before each test, so each gets its own fresh installation. The build must already be
    // complete, because `cmake --install` only copies. A failed assertion here keeps the test body
    // from running.
    void SetUp() override {
        const RunResult install = run_in(work.path(), "cmake", {"--install", build_dir(), "--prefix", prefix.path()});
        ASSERT_EQ(install.status, 0) << install.out << install.err;
    }

    std::string bin(const std::string& program) const { return prefix / ("bin/" + program); }
    std::string page(const std::string& program) const { return prefix / ("share/man/man1/" + program + ".1"); }

    ScratchDir prefix;  // the installation
    ScratchDir work;    // where the installed programs run
};

TEST_F(Installed, ProgramsRunFromTheirPrefix) {
    for (const char* program : {"wadout", "rawgen", "wadput"})
        ASSERT_TRUE(is_executable_file(bin(program))) << program;

    RunOptions keep_here;
    keep_here.env["WADOUT_DIR"] = work.path();
    const RunResult wadout = run_in(work.path(), bin("wadout"), {}, keep_here);
    EXPECT_EQ(first_line(wadout.out), "WADOUT - DOOM WAD file resource export utility 1.1");
    EXPECT_EQ(wadout.status, 1);

    const RunResult wadput = run_in(work.path(), bin("wadput"), {});
    EXPECT_EQ(first_line(wadput.out), "WADPUT - DOOM WAD resource import utility 1.1");
    EXPECT_EQ(wadput.status, 1);

    // Answering "n" at the prompt is a normal end, hence status 0 here, where the other two
    // programs, started without arguments, end with 1.
    RunOptions decline;
    decline.input = "n\n";
    const RunResult rawgen = run_in(work.path(), bin("rawgen"), {}, decline);
    EXPECT_EQ(first_line(rawgen.out), "RAWGEN - DOOM WAD resource conversion utility 1.1");
    EXPECT_EQ(rawgen.status, 0);
}

TEST_F(Installed, ManualPagesRenderWithoutWarnings) {
    // Checked ahead of the skip below, so a page that was not installed fails the test even where
    // man is missing.
    for (const char* program : {"wadout", "rawgen", "wadput"})
        ASSERT_TRUE(file_exists(page(program))) << page(program);

    // Using cat as the pager keeps man from waiting for a key, and the fixed width and locale keep
    // the rendering the same on every machine.
    RunOptions plain;
    plain.env = {{"MANPAGER", "cat"}, {"PAGER", "cat"}, {"MANWIDTH", "80"}, {"LC_ALL", "C.UTF-8"}};
    if (run_in(work.path(), "man", {"--version"}, plain).status == 127) GTEST_SKIP() << "man is not installed";

    for (const std::string program : {"wadout", "rawgen", "wadput"}) {
        // With -l, man renders the given file itself instead of searching its path, where another
        // copy might be found.
        const RunResult man = run_in(work.path(), "man", {"-l", page(program)}, plain);
        EXPECT_EQ(man.status, 0) << program;
        EXPECT_EQ(man.err, "") << program;
        EXPECT_NE(man.out.find("NAME"), std::string::npos) << program;
        EXPECT_NE(man.out.find(program + " - "), std::string::npos) << program;
        for (const char* section : {"SYNOPSIS", "DESCRIPTION", "FILES", "MESSAGES", "EXIT STATUS", "EXAMPLES"})
            EXPECT_NE(man.out.find(section), std::string::npos) << program << ": " << section;

        // groff's own check, with every warning on, where groff is at hand.
        const RunResult groff = run_in(work.path(), "groff", {"-man", "-ww", "-z", page(program)}, plain);
        // A missing groff only passes over this check, so the loop still goes on to the remaining
        // pages.
        if (groff.status != 127) {
            EXPECT_EQ(groff.status, 0) << program;
            EXPECT_EQ(groff.err, "") << program;
        }
    }
}

}  // namespace
