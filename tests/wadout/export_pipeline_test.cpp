// Images made on worker threads ahead of the walk come out exactly as on one
// core: the same console text in the same order, the same files with the
// same bytes, the same status, also where an entry in the middle fails or is
// refused. Each case runs on every core, on two and pinned to one core
// (`taskset -c 0`: no workers), and the first two are compared with the last.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/core_runs.h"
#include "tests/wadout/export_fixtures.h"
#include "tests/wadout/picture_test_fixtures.h"

namespace {

using namespace picture_fixtures;

bool have_taskset() { return std::filesystem::exists("/usr/bin/taskset"); }

// A picture of the given size whose every column holds one post of pixels
// that differ from picture to picture.
std::string numbered_picture(int number, int width, int height) {
    std::vector<std::string> columns;
    for (int x = 0; x < width; ++x) {
        std::string pixels;
        for (int y = 0; y < height - x % 3; ++y) pixels += static_cast<char>((number * 31 + x * 7 + y) % 240);
        columns.push_back(column_data({{x % 3, pixels}}));
    }
    return picture(width, height, number, -number, columns);
}

std::string numbered_flat(int number) {
    std::string flat;
    for (int i = 0; i < 4096; ++i) flat += static_cast<char>((number * 13 + i / 64 + i) % 256);
    return flat;
}

using Outcome = RunOutcome;

Outcome export_with(const std::string& archive, const std::string& list, const Names& args,
                    const std::vector<std::string>& prefix) {
    WadoutRun run(archive);
    run.dir.write("wadout.pal", test_palette());
    if (!list.empty()) run.dir.write("list.txt", list);
    RunOptions options;
    options.prefix = prefix;
    Outcome outcome{run_wadout(run.dir.path(), args, options), {}};
    for (const auto& name : run.dir.names()) outcome.files.emplace_back(name, run.dir.read(name));
    return outcome;
}

// The run on every core, and on two, against the run on one core; returns
// the latter.
Outcome expect_as_on_one_core(const std::string& archive, const std::string& list, const Names& args) {
    const Outcome pinned = export_with(archive, list, args, one_core().prefix);
    for (const CoreSet& cores : core_sets_beside_one())
        expect_same_outcome(export_with(archive, list, args, cores.prefix), pinned, cores.name);
    return pinned;
}

std::size_t lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

// Far more entries than the pipeline holds at once, so its queue wraps many
// times: pictures, flats, an entry that passes the size test but is no
// picture (exported raw), and two pictures of one name (the later one's
// file stays).
TEST(ExportPipeline, ManyImagesInDirectoryOrderAsOnOneCore) {
    if (!have_taskset()) GTEST_SKIP() << "taskset (util-linux) is not installed";
    WadBuilder wad;
    std::string list;
    wad.add("P_START");
    for (int i = 0; i < 70; ++i) {
        const std::string name = numbered_name("PIC", i);
        wad.add(name, numbered_picture(i, 1 + i % 40, 1 + (i * 3) % 60));
        list += name + "\n";
    }
    // 2 x 2 by its header, but its column table points past its end.
    wad.add("NOTPIC", std::string("\x02\x00\x02\x00\x00\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\x00", 16));
    list += "NOTPIC\n";
    wad.add("PIC5", numbered_picture(99, 17, 9));
    wad.add("P_END").add("F_START");
    for (int i = 0; i < 30; ++i) {
        const std::string name = numbered_name("FLAT", i);
        wad.add(name, numbered_flat(i));
        list += name + "\n";
    }
    wad.add("F_END");
    // As PCX, and as PNG (-p), which the workers encode too.
    const std::string archive = wad.build();
    for (const Names& args : {Names{"-c", "a.wad", "@list.txt"}, Names{"-c", "-p", "a.wad", "@list.txt"}}) {
        SCOPED_TRACE(args[1]);
        const Outcome outcome = expect_as_on_one_core(archive, list, args);
        EXPECT_EQ(outcome.result.status, 0) << outcome.result.out;
        // 70 + 1 pictures, the raw entry and 30 flats, one line each.
        EXPECT_EQ(lines(outcome.result.out), 102u);
        EXPECT_EQ(outcome.result.out.substr(0, outcome.result.out.find('\n')).substr(0, 6), "Wrote ");
        EXPECT_NE(outcome.result.out.find("to NOTPIC.DRI.\n"), std::string::npos);
        EXPECT_NE(outcome.result.out.find(args[1] == "-p" ? "to PIC5.PNG.\n" : "to PIC5.PCX.\n"), std::string::npos);
    }
}

// Entry 3 of 6 lies past the end of the archive: the run ends there, with
// the files and lines of entries 1 and 2 only, though the later ones were
// already prepared.
TEST(ExportPipeline, FailureInTheMiddleShowsNothingOfLaterEntries) {
    if (!have_taskset()) GTEST_SKIP() << "taskset (util-linux) is not installed";
    WadBuilder wad;
    wad.add("S_START").add("A1", numbered_picture(1, 8, 8)).add("A2", numbered_picture(2, 9, 9));
    wad.add_record("A3", 12, 1 << 20);
    wad.add("A4", numbered_picture(4, 8, 8)).add("A5", numbered_picture(5, 8, 8)).add("A6", numbered_picture(6, 8, 8));
    wad.add("S_END");
    for (const Names& args : {Names{"-c", "a.wad", "@list.txt"}, Names{"-c", "-m", "a.wad", "A"}}) {
        const Outcome outcome = expect_as_on_one_core(wad.build(), "A1\nA2\nA3\nA4\nA5\nA6\n", args);
        EXPECT_NE(outcome.result.status, 0);
        const std::string& out = outcome.result.out;
        EXPECT_EQ(out.substr(out.find("A2.PCX.\n") + 8), "Entry A3 runs past the end of a.wad.\n");
        Names names;
        for (const auto& file : outcome.files) names.push_back(file.first);
        EXPECT_EQ(names, (Names{"A1.PCX", "A1.dgh", "A2.PCX", "A2.dgh", "a.wad", "list.txt", "wadout.pal"}));
    }
}

// Entry 3 of 6 is refused (its file holds entry 2 of this run) and entries 2
// and 3 warn of their names: the walk goes on, every message in its place,
// and the run ends with status 1.
TEST(ExportPipeline, RefusalInTheMiddleKeepsEveryMessageInPlace) {
    if (!have_taskset()) GTEST_SKIP() << "taskset (util-linux) is not installed";
    WadBuilder wad;
    wad.add("B1", numbered_picture(1, 8, 8)).add("B[", numbered_picture(2, 9, 9)).add("B]", numbered_picture(3, 5, 5));
    wad.add("B4", numbered_picture(4, 8, 8)).add("B5", numbered_picture(5, 8, 8)).add("B6", numbered_picture(6, 8, 8));
    const Outcome outcome = expect_as_on_one_core(wad.build(), {}, {"-c", "-m", "a.wad", "B"});
    EXPECT_EQ(outcome.result.status, 1);
    EXPECT_NE(outcome.result.out.find("Entry B] not written: B!.PCX already holds entry B[ from this run"),
              std::string::npos)
        << outcome.result.out;
    EXPECT_NE(outcome.result.out.find("to B6.PCX.\n"), std::string::npos);
}

namespace {

std::string numbered_bytes(int number, std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) bytes += static_cast<char>((number * 17 + i * 5 + i / 11) % 256);
    return bytes;
}

// A map of every kind of section: records, hex lines, a size that is no
// whole number of records (hex form) and an empty section.
void add_map(WadBuilder& wad, const std::string& marker, int number) {
    wad.add(marker)
        .add("THINGS", numbered_bytes(number, 10 * 900))
        .add("LINEDEFS", numbered_bytes(number + 1, 14 * 300))
        .add("SIDEDEFS", numbered_bytes(number + 2, 30 * 200))
        .add("VERTEXES", numbered_bytes(number + 3, 4 * 5000))
        .add("SEGS", numbered_bytes(number + 4, 12 * 40 + 5))
        .add("SSECTORS")
        .add("NODES", numbered_bytes(number + 5, 28 * 100))
        .add("SECTORS", numbered_bytes(number + 6, 26 * 50))
        .add("REJECT", numbered_bytes(number + 7, 333))
        .add("BLOCKMAP", numbered_bytes(number + 8, 4000));
}

}  // namespace

// Text maps among pictures in one batch: every section's text, line and
// file as on one core, also of sections the workers write in pieces (and of
// ones larger than the pieces held at once, handed over as the walk takes
// them); a map whose file another map of this run wrote is refused and its
// sections passed over (also one whose section was being handed over); a
// later map whose section runs past the end of the archive ends the run
// before its file is made.
TEST(ExportPipeline, MapsAmongPicturesAsOnOneCore) {
    if (!have_taskset()) GTEST_SKIP() << "taskset (util-linux) is not installed";
    WadBuilder wad;
    wad.add("PIC1", numbered_picture(1, 30, 40));
    add_map(wad, "E1M1", 1);
    wad.add("PIC2", numbered_picture(2, 20, 10));
    add_map(wad, "MAP/1", 2);
    add_map(wad, "MAP!1", 3);
    add_map(wad, "E1M2", 4);
    wad.add("E2M1")
        .add("THINGS", numbered_bytes(6, 10 * 100))
        .add("LINEDEFS", numbered_bytes(7, 14 * 150000))
        .add("VERTEXES", numbered_bytes(8, 4 * 50000))
        .add("SEGS", numbered_bytes(9, 12 * 20000 + 7))
        .add("BLOCKMAP", numbered_bytes(10, 250001));
    // A refused map whose large section was being handed over: the walk
    // passes over it, and what follows is prepared as before.
    add_map(wad, "MAP/2", 5);
    wad.add("MAP!2").add("THINGS", numbered_bytes(11, 10 * 10)).add("LINEDEFS", numbered_bytes(12, 14 * 40000));
    wad.add("PIC3", numbered_picture(3, 5, 5));
    wad.add("E1M3").add("THINGS", numbered_bytes(5, 100)).add_record("VERTEXES", 12, 1 << 24);
    wad.add("PIC4", numbered_picture(4, 5, 5));
    const std::string list = "PIC1\nE1M1\nPIC2\nMAP/1\nMAP!1\nE1M2\nE2M1\nMAP/2\nMAP!2\nPIC3\nE1M3\nPIC4\n";
    const Outcome outcome = expect_as_on_one_core(wad.build(), list, {"-c", "a.wad", "@list.txt"});
    const std::string& out = outcome.result.out;
    EXPECT_EQ(outcome.result.status, 1);
    EXPECT_NE(out.find("Generated map file E1M2.MAP.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Map MAP!1 not written: MAP!1.MAP already holds map MAP/1 from this run."), std::string::npos)
        << out;
    EXPECT_NE(out.find("Map MAP!2 not written: MAP!2.MAP already holds map MAP/2 from this run."), std::string::npos)
        << out;
    EXPECT_EQ(out.substr(out.find("PIC3.PCX.\n") + 10), "Entry VERTEXES runs past the end of a.wad.\n");
    Names names;
    for (const auto& file : outcome.files) names.push_back(file.first);
    EXPECT_EQ(names, (Names{"E1M1.MAP", "E1M2.MAP", "E2M1.MAP", "MAP!1.MAP", "MAP!2.MAP", "PIC1.PCX", "PIC1.dgh",
                            "PIC2.PCX", "PIC2.dgh", "PIC3.PCX", "PIC3.dgh", "a.wad", "list.txt", "wadout.pal"}));
}

// A file that cannot be written whole (the process's file size limit; the
// signal it raises ignored, as a shell's `ulimit -f` run would see it) ends
// the run at that file, though the walk had made later files meanwhile: the
// same lines, the same files, the later ones not there.
TEST(ExportPipeline, AFileThatCannotBeWrittenEndsTheRunThereAsOnOneCore) {
    if (!have_taskset() || !std::filesystem::exists("/usr/bin/prlimit"))
        GTEST_SKIP() << "taskset and prlimit (util-linux) are not installed";
    WadBuilder wad;
    std::string list;
    wad.add("S_START");
    for (int i = 0; i < 30; ++i) {
        const std::string name = numbered_name("A", i);
        wad.add(name, numbered_picture(i, 8, 8));
        list += name + "\n";
    }
    // Its image file is far over the limit, its picture header file under it.
    std::vector<std::string> columns;
    for (int x = 0; x < 200; ++x) columns.push_back(column_data({{0, numbered_bytes(x, 100)}}));
    wad.add("BIG", picture(200, 100, 0, 0, columns));
    list += "BIG\n";
    for (int i = 30; i < 40; ++i) {
        const std::string name = numbered_name("A", i);
        wad.add(name, numbered_picture(i, 8, 8));
        list += name + "\n";
    }
    wad.add("S_END").add("LUMP", "text, no picture");
    add_map(wad, "MAP01", 1);
    list += "LUMP\nMAP01\n";
    const std::vector<std::string> limit = {"/bin/sh", "-c", "exec prlimit --fsize=8192 \"$0\" \"$@\""};
    const auto with_limit = [&](const std::vector<std::string>& cores) {
        std::vector<std::string> prefix = limit;
        prefix.insert(prefix.end(), cores.begin(), cores.end());
        return prefix;
    };
    const std::string archive = wad.build();
    const Names args = {"-c", "a.wad", "@list.txt"};
    const Outcome pinned = export_with(archive, list, args, with_limit(one_core().prefix));
    for (const CoreSet& cores : core_sets_beside_one())
        expect_same_outcome(export_with(archive, list, args, with_limit(cores.prefix)), pinned, cores.name);
    EXPECT_EQ(pinned.result.status, 1);
    const std::string& out = pinned.result.out;
    EXPECT_EQ(out.substr(out.find("A29.PCX.\n") + 9), "Error writing file BIG.PCX.\n") << out;
    Names names;
    for (const auto& file : pinned.files) names.push_back(file.first);
    // Neither file of the picture that could not be written appears.
    EXPECT_EQ(names.size(), 2 * 30 + 3u);
    EXPECT_EQ(std::count(names.begin(), names.end(), "BIG.PCX"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "BIG.dgh"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "A30.PCX"), 0);
}
