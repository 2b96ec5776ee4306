// Raw entry files read ahead on other cores, and stored entries written
// together: the files are handed back in the order asked for, nothing but a
// regular file is opened ahead, and a run shows the same lines and writes the
// same WAD as entry by entry, also when a write fails among entries that
// wait to be written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/support/core_runs.h"
#include "tests/support/wad_builder.h"
#include "tests/wadput/wadput_fixtures.h"
#include "wadput/raw_file_open.h"

namespace {

using wadput_test::expect_packed_layout;
using wadput_test::map_raw_file;
using Names = std::vector<std::string>;

std::string numbered(const char* prefix, int number) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%03d", prefix, number);
    return name;
}

// Sizes around the read-ahead's block and its limits on what waits: many
// small entries (more than wait at once), then large ones.
std::size_t entry_size(int index) {
    static const std::size_t large[] = {65535, 65536, 65537, 1, 0, 200000, 700};
    return index < 280 ? static_cast<std::size_t>(index % 5 == 0 ? 0 : index * 3 % 700)
                       : large[index % 7];
}

std::string entry_data(int index, char seed) {
    std::string data(entry_size(index), '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(seed + index * 31 + i * 7 + i / 999);
    return data;
}

// A file is opened ahead, its first block read, only when it is a regular
// file the run does not write: nothing for a missing name, a FIFO or a file
// the run writes, which are opened (or not) when their turn comes.
TEST(WadputReadAhead, OnlyRegularFilesTheRunDoesNotWriteAreOpenedAhead) {
    ScratchDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo.DRI").c_str(), 0600), 0);
    dir.write("written.DRI", "being written");
    struct stat written {};
    ASSERT_EQ(stat((dir / "written.DRI").c_str(), &written), 0);
    const std::vector<wad::FileIdentity> run_writes = {
        wad::FileIdentity{static_cast<std::uint64_t>(written.st_dev), static_cast<std::uint64_t>(written.st_ino)}};
    for (int i = 0; i < 20; ++i) {
        std::string path = dir / numbered("F", i) + ".DRI";
        if (i % 10 == 3) path = dir / "missing.DRI";
        if (i % 10 == 6) path = dir / "fifo.DRI";
        if (i % 10 == 8) path = dir / "written.DRI";
        const int kind = i % 10;
        if (kind != 3 && kind != 6 && kind != 8) dir.write(numbered("F", i) + ".DRI", entry_data(kind + 280, 'a'));
        SCOPED_TRACE(path);
        auto file = wad::wadput::open_raw_file_ahead(path, run_writes);
        if (kind == 3 || kind == 6 || kind == 8) {
            EXPECT_FALSE(file);
            continue;
        }
        ASSERT_TRUE(file);
        EXPECT_EQ(file->path(), path);
        const std::string expected = entry_data(kind + 280, 'a');
        std::string got(expected.size() + 1, '\0');
        EXPECT_EQ(file->read(got.data(), got.size()), expected.size());
        EXPECT_EQ(got.substr(0, expected.size()), expected);
    }
}

// Hundreds of replacing entries among copied ones, of sizes around the
// read-ahead's limits: the console and the new WAD are those of entries
// stored one by one.
TEST(WadputReadAhead, ManyReplacedEntriesAreStoredAsOneByOne) {
    ScratchDir dir;
    WadBuilder source;
    std::string batch;
    std::string expected_out;
    std::vector<std::string> expected_data;
    for (int i = 0; i < 300; ++i) {
        const std::string name = numbered("E", i);
        source.add(name, entry_data(i, 's'));
        if (i % 9 == 4) {
            expected_out += "Copying " + name + " (" + std::to_string(entry_size(i)) + " bytes)...Done\n";
            expected_data.push_back(entry_data(i, 's'));
            continue;
        }
        const std::string file = numbered("F", i);
        dir.write(file + ".DRI", entry_data(i, 'r'));
        batch += file + "," + name + "\n";
        expected_out += "Storing entry " + name + " from " + file + ".DRI...Wrote " +
                        std::to_string(entry_size(i)) + " bytes\n";
        expected_data.push_back(entry_data(i, 'r'));
    }
    dir.write("src.wad", source.build());
    dir.write("b.txt", batch);
    const RunResult result = run_wadput(dir.path(), {"-r", "b.txt", "src.wad", "new.wad"});
    EXPECT_EQ(result.out, expected_out);
    EXPECT_EQ(result.status, 0);
    const ReadWad wad = read_wad_file(dir / "new.wad");
    ASSERT_EQ(wad.records.size(), 300u);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(wad.records[i].name, numbered("E", i));
        EXPECT_EQ(wad.bytes.substr(wad.records[i].position, wad.records[i].size), expected_data[i]) << i;
    }
    expect_packed_layout(wad);
}

// A new WAD of many files with a map between them: the map's sections come
// after the entries before it and before those after it.
TEST(WadputReadAhead, AMapAmongManyStoredEntriesKeepsItsPlace) {
    ScratchDir dir;
    std::string batch;
    std::string expected_out;
    for (int i = 0; i < 100; ++i) {
        if (i == 50) {
            dir.write("MAP07.DRI", map_raw_file({{0, "things"}, {1, "lines"}}));
            batch += "MAP07,*\n";
            for (int slot = 0; slot < 10; ++slot)
                expected_out += std::string("Storing ") + wadput_test::kSectionNames[slot] + " (" +
                                (slot == 0 ? "6" : slot == 1 ? "5" : "0") + " bytes)\n";
        }
        const std::string file = numbered("F", i);
        dir.write(file + ".DRI", entry_data(i, 'n'));
        batch += file + "," + numbered("E", i) + "\n";
        expected_out += "Storing entry " + numbered("E", i) + " from " + file + ".DRI...Wrote " +
                        std::to_string(entry_size(i)) + " bytes\n";
    }
    dir.write("b.txt", batch);
    const RunResult result = run_wadput(dir.path(), {"-n", "b.txt", "new.wad"});
    EXPECT_EQ(result.out, expected_out);
    EXPECT_EQ(result.status, 0);
    const ReadWad wad = read_wad_file(dir / "new.wad");
    ASSERT_EQ(wad.records.size(), 111u);
    EXPECT_EQ(wad.records[49].name, "E049");
    EXPECT_EQ(wad.records[50].name, "MAP07");
    EXPECT_EQ(wad.bytes.substr(wad.records[51].position, 6), "things");
    EXPECT_EQ(wad.records[61].name, "E050");
    EXPECT_EQ(wad.bytes.substr(wad.records[61].position, wad.records[61].size), entry_data(50, 'n'));
    expect_packed_layout(wad);
}

// A write that fails among entries waiting to be written together is
// reported at the entry it cuts, after the lines of those written whole.
TEST(WadputReadAhead, AFullDiskAmongWaitingEntriesStopsAtTheEntryItCuts) {
    for (const char* mode : {"-n", "-r"}) {
        SCOPED_TRACE(mode);
        ScratchDir dir;
        WadBuilder source;
        std::string batch;
        for (int i = 0; i < 40; ++i) {
            dir.write(numbered("F", i) + ".DRI", std::string(300, static_cast<char>('a' + i % 26)));
            batch += numbered("F", i) + "," + numbered("E", i) + "\n";
            source.add(numbered("E", i), "x");
        }
        dir.write("src.wad", source.build());
        dir.write("b.txt", batch);
        RunOptions options;
        // 10 blocks of 512 bytes: the header and 17 entries fit, the 18th does not.
        options.prefix = {"sh", "-c", "ulimit -f 10; exec \"$0\" \"$@\""};
        const Names args = std::string(mode) == "-n" ? Names{"-n", "b.txt", "new.wad"}
                                                     : Names{"-r", "b.txt", "src.wad", "new.wad"};
        const RunResult result = run_wadput(dir.path(), args, options);
        std::string expected;
        for (int i = 0; i < 17; ++i)
            expected += "Storing entry " + numbered("E", i) + " from " + numbered("F", i) + ".DRI...Wrote 300 bytes\n";
        expected += "Storing entry E017 from F017.DRI...\nError writing file new.wad.\n";
        EXPECT_EQ(result.out, expected);
        EXPECT_EQ(result.status, 1);
        EXPECT_FALSE(dir.exists("new.wad"));
    }
}

// A FIFO later in the batch than a missing file is never opened: the run
// ends at the missing file, as it always did, and does not wait.
TEST(WadputReadAhead, AFifoPastTheFailureIsNeverWaitedOn) {
    ScratchDir dir;
    dir.write("A.DRI", "abcd");
    ASSERT_EQ(mkfifo((dir / "FIFO.DRI").c_str(), 0600), 0);
    dir.write("b.txt", "A,A\nMISSING,B\nFIFO,C\n");
    RunOptions options;
    options.timeout_seconds = 20;
    const RunResult result = run_wadput(dir.path(), {"-n", "b.txt", "new.wad"}, options);
    EXPECT_EQ(result.out, "Storing entry A from A.DRI...Wrote 4 bytes\nCan't find file MISSING.DRI\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(dir.names(), (Names{"A.DRI", "FIFO.DRI", "b.txt"}));
}

}  // namespace

namespace {

// Every mode on one core, on two and on every core: the same console text,
// status and new WAD, with hundreds of raw entry files opened ahead on other
// cores, a map among them, and a missing file late in the batch (the run
// ends there, after the lines of every entry before it).
TEST(WadputReadAhead, EveryModeAsOnOneCore) {
    for (const bool missing : {false, true}) {
        for (const char* mode : {"-n", "-r", "-a"}) {
            SCOPED_TRACE(std::string(mode) + (missing ? " with a missing file" : ""));
            const auto run = [&](const std::vector<std::string>& prefix) {
                ScratchDir dir;
                WadBuilder source;
                std::string batch;
                for (int i = 0; i < 300; ++i) {
                    if (!(missing && i == 250)) dir.write(numbered("F", i) + ".DRI", entry_data(i, 'c'));
                    batch += numbered("F", i) + "," + numbered("E", i) + "\r\n";
                    source.add(numbered("E", i), i % 3 == 0 ? "old" : "");
                    if (i == 120) {
                        dir.write("MAP07.DRI", map_raw_file({{0, "things"}, {1, "lines"}}));
                        batch += "MAP07,*\r\n";
                    }
                }
                source.add("KEPT", "kept");
                dir.write("src.wad", source.build());
                dir.write("b.txt", batch);
                RunOptions options;
                options.prefix = prefix;
                const Names args = std::string(mode) == "-n" ? Names{"-n", "b.txt", "new.wad"}
                                                             : Names{mode, "b.txt", "src.wad", "new.wad"};
                RunOutcome outcome{run_wadput(dir.path(), args, options), {}};
                for (const auto& name : dir.names())
                    if (name == "new.wad") outcome.files.emplace_back(name, dir.read(name));
                return outcome;
            };
            const RunOutcome pinned = run(one_core().prefix);
            EXPECT_EQ(pinned.result.status, missing ? 1 : 0) << pinned.result.out.substr(pinned.result.out.size() > 300 ? pinned.result.out.size() - 300 : 0);
            for (const CoreSet& cores : core_sets_beside_one()) expect_same_outcome(run(cores.prefix), pinned, cores.name);
        }
    }
}

}  // namespace
