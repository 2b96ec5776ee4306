// A run where the system refuses every new thread (a limit on the user's
// processes, as a container may set): each program does its work alone and
// gives exactly what it gives with its workers, instead of ending at the
// refusal.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"
#include "tests/support/wad_builder.h"
#include "tests/wadout/picture_test_fixtures.h"

namespace fs = std::filesystem;

namespace {

using namespace picture_fixtures;

bool can_change_user() { return geteuid() == 0 && fs::exists("/usr/bin/setpriv"); }

// As another user whose processes may not grow past the one running: the
// program starts, but no thread of its own.
RunOptions without_threads() {
    RunOptions options;
    options.prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                      "bash", "-c", "ulimit -u 1; exec \"$0\" \"$@\""};
    // The leak check of a sanitized build needs a thread of its own.
    options.env["ASAN_OPTIONS"] = "exitcode=86:abort_on_error=0:detect_leaks=0";
    return options;
}

std::string numbered_picture(int number) {
    const int width = 3 + number % 29, height = 2 + number % 17;
    std::vector<std::string> columns;
    for (int x = 0; x < width; ++x) {
        std::string pixels;
        for (int y = 0; y < height; ++y) pixels += static_cast<char>((number * 31 + x * 7 + y) % 240);
        columns.push_back(column_data({{0, pixels}}));
    }
    return picture(width, height, number, -number, columns);
}

std::vector<std::pair<std::string, std::string>> files_of(const ScratchDir& dir) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : dir.names()) files.emplace_back(name, dir.read(name));
    return files;
}

TEST(ThreadLimit, EachProgramWorksAloneWhereNoThreadCanStart) {
    if (!can_change_user()) GTEST_SKIP() << "needs root and setpriv to run as another user";
    WadBuilder wad;
    std::string list;
    std::string batch;
    wad.add("S_START");
    for (int i = 0; i < 120; ++i) {
        const std::string name = "PIC" + std::to_string(i);
        wad.add(name, numbered_picture(i));
        list += name + "\n";
        batch += name + "," + name + "\n";
    }
    wad.add("S_END");
    ScratchDir limited, normal;
    for (const ScratchDir* dir : {&limited, &normal}) {
        dir->write("a.wad", wad.build());
        dir->write("wadout.pal", test_palette());
        dir->write("list.txt", list);
        dir->write("b.txt", batch);
        ASSERT_EQ(chmod(dir->path().c_str(), 0777), 0);
    }

    const RunResult exported = run_wadout(limited.path(), {"-c", "a.wad", "@list.txt"}, without_threads());
    const RunResult exported_normally = run_wadout(normal.path(), {"-c", "a.wad", "@list.txt"});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, exported_normally.out);
    EXPECT_EQ(exported.err, "");

    const RunResult converted = run_rawgen(limited.path(), "Y\n", without_threads());
    const RunResult converted_normally = run_rawgen(normal.path());
    EXPECT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(converted.out, converted_normally.out);
    EXPECT_EQ(converted.err, "");

    const RunResult stored = run_wadput(limited.path(), {"-n", "b.txt", "new.wad"}, without_threads());
    const RunResult stored_normally = run_wadput(normal.path(), {"-n", "b.txt", "new.wad"});
    EXPECT_EQ(stored.status, 0) << stored.err;
    EXPECT_EQ(stored.out, stored_normally.out);
    EXPECT_EQ(stored.err, "");

    EXPECT_EQ(files_of(limited), files_of(normal));
    EXPECT_TRUE(limited.exists("new.wad"));
    EXPECT_TRUE(limited.exists("PIC7.PCX"));
}

}  // namespace
