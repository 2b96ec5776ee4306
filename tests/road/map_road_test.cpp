// Maps as node builders and editors write them, on the whole map road:
// `wadout ARCHIVE MAP`, `rawgen`, a batch line "MAP,*" for `wadput -n`. Every
// entry comes back byte for byte, all ten in the fixed order: small fixtures
// (empty entries, whole records plus a tail, 16-byte line records), a map
// rebuilt by Debian's zdbsp with extended nodes and an empty reject, and a
// demo played by Debian's dsda-doom on that map and on the rebuilt one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"
#include "tests/support/tools.h"
#include "tests/support/wad_builder.h"
#include "tests/support/wad_reader.h"

namespace {

namespace fs = std::filesystem;

using Entries = std::vector<std::pair<std::string, std::string>>;

const std::vector<std::string> kSections = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                            "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP"};

std::string counting(std::size_t count, int start) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) bytes.push_back(static_cast<char>(start + 7 * static_cast<int>(i)));
    return bytes;
}

// The map's entries as an archive holds them: the marker's name, then the
// entries up to the first that is no map entry.
Entries map_entries(const ReadWad& wad, const std::string& marker) {
    Entries entries;
    for (std::size_t i = 0; i < wad.records.size(); ++i) {
        if (wad.records[i].name != marker) continue;
        for (std::size_t j = i + 1; j < wad.records.size(); ++j) {
            const auto& r = wad.records[j];
            if (std::find(kSections.begin(), kSections.end(), r.name) == kSections.end()) break;
            entries.emplace_back(r.name, wad.data(r));
        }
        break;
    }
    return entries;
}

// Records of `size` bytes whose 8-byte name fields, from `names_at`, hold
// names as editors write them; every other byte counts up.
std::string records(std::size_t count, std::size_t size, std::vector<std::size_t> names_at, int start) {
    std::string bytes = counting(count * size, start);
    const std::string names[2] = {std::string("-\0\0\0\0\0\0\0", 8), "STARTAN3"};
    for (std::size_t r = 0; r < count; ++r)
        for (std::size_t at : names_at) bytes.replace(r * size + at, 8, names[r % 2]);
    return bytes;
}
std::string sidedefs(std::size_t count, int start) { return records(count, 30, {4, 12, 20}, start); }
std::string sectors(std::size_t count, int start) { return records(count, 26, {4, 12}, start); }

std::string archive_of(const std::string& marker, const Entries& entries) {
    WadBuilder wad;
    wad.add(marker);
    for (const auto& [name, data] : entries) wad.add(name, data);
    return wad.build();
}

// The road in a scratch directory holding a.wad; returns the rebuilt PWAD.
ReadWad take_the_road(const ScratchDir& dir, const std::string& marker) {
    const RunResult out = run_wadout(dir.path(), {"a.wad", marker});
    EXPECT_EQ(out.status, 0) << out.out;
    EXPECT_NE(out.out.find("Generated map file " + marker + ".MAP.\n"), std::string::npos) << out.out;
    const RunResult back = run_rawgen(dir.path());
    EXPECT_EQ(back.status, 0) << back.out;
    dir.write("batch.txt", marker + ",*\r\n");
    const RunResult put = run_wadput(dir.path(), {"-n", "batch.txt", "new.wad"});
    EXPECT_EQ(put.status, 0) << put.out;
    return read_wad_file(dir / "new.wad");
}

// The marker and all ten entries in the fixed order, each holding the bytes
// of the source's entry of that name (none where the source has none).
void expect_whole_map(const ReadWad& rebuilt, const std::string& marker, const Entries& source) {
    ASSERT_EQ(rebuilt.records.size(), 11u);
    EXPECT_EQ(rebuilt.records[0].name, marker);
    EXPECT_EQ(rebuilt.records[0].size, 0);
    for (std::size_t slot = 0; slot < kSections.size(); ++slot) {
        const auto& record = rebuilt.records[slot + 1];
        EXPECT_EQ(record.name, kSections[slot]);
        std::string want;
        for (const auto& [name, data] : source)
            if (name == kSections[slot]) want = data;
        EXPECT_EQ(rebuilt.data(record), want) << kSections[slot];
    }
}

TEST(MapRoad, EmptyEntriesTailsAndLongLineRecordsComeBackWhole) {
    struct Case {
        const char* what;
        Entries entries;
    };
    const std::vector<Case> cases = {
        {"empty REJECT and NODES",
         {{"THINGS", counting(20, 1)}, {"LINEDEFS", counting(28, 2)}, {"SIDEDEFS", sidedefs(2, 3)},
          {"VERTEXES", counting(8, 4)}, {"SEGS", counting(24, 5)}, {"SSECTORS", counting(8, 6)}, {"NODES", ""},
          {"SECTORS", sectors(1, 7)}, {"REJECT", ""}, {"BLOCKMAP", counting(40, 8)}}},
        {"whole records plus a tail, and empty SEGS and SSECTORS",
         {{"THINGS", counting(23, 9)}, {"LINEDEFS", counting(14, 10)}, {"SIDEDEFS", counting(31, 11)},
          {"VERTEXES", counting(9, 12)}, {"SEGS", ""}, {"SSECTORS", ""}, {"NODES", counting(415, 13)},
          {"SECTORS", counting(27, 14)}, {"REJECT", counting(3, 15)}, {"BLOCKMAP", counting(65, 16)}}},
        {"16-byte line records, sections in another order, two missing",
         {{"THINGS", counting(10, 18)}, {"VERTEXES", counting(12, 17)}, {"LINEDEFS", counting(48, 19)},
          {"SECTORS", sectors(2, 20)}, {"SIDEDEFS", sidedefs(2, 21)}, {"SEGS", counting(12, 22)},
          {"SSECTORS", counting(525, 23)}, {"NODES", counting(28, 24)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        dir.write("a.wad", archive_of("MAP01", c.entries));
        expect_whole_map(take_the_road(dir, "MAP01"), "MAP01", c.entries);
    }
}

// freedoom2's MAP01 in a small archive of its own, rebuilt by zdbsp with
// extended nodes (-X: NODES holds them all, SEGS and SSECTORS stay empty)
// and an empty reject (-r).
std::string built_by_zdbsp(const ScratchDir& dir, const std::string& iwad) {
    const ReadWad freedoom = read_wad_file(iwad);
    dir.write("map01.wad", archive_of("MAP01", map_entries(freedoom, "MAP01")));
    const RunResult zdbsp = run_in(dir.path(), "/usr/bin/zdbsp", {"-X", "-r", "-o", "built.wad", "map01.wad"});
    EXPECT_EQ(zdbsp.status, 0) << zdbsp.out << zdbsp.err;
    return dir.read("built.wad");
}

TEST(MapRoad, ANodeBuildersMapComesBackByteForByte) {
    REQUIRE_FREEDOOM(iwad, "freedoom2.wad");
    REQUIRE_TOOL("test -x /usr/bin/zdbsp", "zdbsp", "zdbsp");
    ScratchDir dir;
    const std::string built = built_by_zdbsp(dir, iwad);
    const Entries entries = map_entries(read_wad_bytes(built), "MAP01");
    ASSERT_EQ(entries.size(), 10u);
    // The entries a text map must keep: empty ones and a NODES of no whole
    // record.
    for (const auto& [name, data] : entries) {
        if (name == "SEGS" || name == "SSECTORS" || name == "REJECT") {
            EXPECT_EQ(data.size(), 0u) << name;
        }
        if (name == "NODES") {
            EXPECT_NE(data.size() % 28, 0u);
        }
    }
    dir.write("a.wad", built);
    const ReadWad rebuilt = take_the_road(dir, "MAP01");
    expect_whole_map(rebuilt, "MAP01", entries);
}

// GL nodes from zdbsp (-x: GL nodes only, so the map needs them to be played)
// follow the ten entries; wadout names every one after the text map file.
TEST(MapRoad, ANodeBuildersMapsGlNodesAreNamed) {
    REQUIRE_FREEDOOM(iwad, "freedoom2.wad");
    REQUIRE_TOOL("test -x /usr/bin/zdbsp", "zdbsp", "zdbsp");
    ScratchDir dir;
    const ReadWad freedoom = read_wad_file(iwad);
    dir.write("map01.wad", archive_of("MAP01", map_entries(freedoom, "MAP01")));
    const RunResult zdbsp = run_in(dir.path(), "/usr/bin/zdbsp", {"-x", "-o", "a.wad", "map01.wad"});
    ASSERT_EQ(zdbsp.status, 0) << zdbsp.out << zdbsp.err;
    const RunResult exported = run_wadout(dir.path(), {"-q", "a.wad", "MAP01"});
    EXPECT_EQ(exported.status, 0);
    EXPECT_EQ(exported.out.substr(exported.out.find("Generated")),
              "Generated map file MAP01.MAP.\n"
              "Not taken into MAP01.MAP: GL_MAP01, GL_VERT, GL_SEGS, GL_SSECT, GL_NODES (export them by name)\n");
}

// A demo of ten seconds: walking, firing and turning on skill 3.
std::string short_demo() {
    std::string demo = {109, 2, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0};  // Doom 1.9, MAP01, one player
    for (int tic = 0; tic < 350; ++tic) {
        const char forward = tic < 120 || tic > 200 ? 25 : 0;
        const char turn = tic >= 120 && tic <= 200 ? 2 : 0;
        const char fire = tic % 15 == 0 ? 1 : 0;
        demo += {forward, 0, turn, fire};
    }
    return demo + '\x80';
}

struct Played {
    int status;
    std::string analysis;
};

// Runs the demo on the map; the engine's status comes back through a shell
// line, as a refusal is a status the test runner would take for a crash.
Played play_demo(const ScratchDir& dir, const std::string& iwad, const std::string& pwad) {
    fs::remove(dir / "analysis.txt");
    RunOptions options;
    options.env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"HOME", dir.path()}};
    const RunResult run = run_in(dir.path(), "/bin/sh",
                                 {"-c", "\"$@\"; echo \"status $?\"", "sh", "/usr/games/dsda-doom", "-iwad", iwad,
                                  "-file", pwad, "-nodraw", "-nosound", "-timedemo", "demo.lmp", "-analysis"},
                                 options);
    const std::size_t at = run.out.rfind("status ");
    const int status = at == std::string::npos ? -1 : std::atoi(run.out.c_str() + at + 7);
    if (status == 0) {
        EXPECT_NE((run.out + run.err).find("Timed 350 gametics"), std::string::npos) << run.out << run.err;
    }
    return {status, dir.exists("analysis.txt") ? dir.read("analysis.txt") : ""};
}

TEST(MapRoad, AnEnginePlaysTheRebuiltMapAsTheNodeBuildersOne) {
    REQUIRE_FREEDOOM(iwad, "freedoom2.wad");
    REQUIRE_TOOL("test -x /usr/bin/zdbsp", "zdbsp", "zdbsp");
    REQUIRE_TOOL("test -x /usr/games/dsda-doom", "dsda-doom", "dsda-doom");
    ScratchDir dir;
    const std::string built = built_by_zdbsp(dir, iwad);
    dir.write("a.wad", built);
    take_the_road(dir, "MAP01");
    dir.write("demo.lmp", short_demo());

    const Played original = play_demo(dir, iwad, "built.wad");
    ASSERT_EQ(original.status, 0);
    ASSERT_FALSE(original.analysis.empty());
    const Played rebuilt = play_demo(dir, iwad, "new.wad");
    EXPECT_EQ(rebuilt.status, 0);
    EXPECT_EQ(rebuilt.analysis, original.analysis);

    // The map with its empty entries dropped and NODES cut to whole records
    // is refused by the engine: the comparison has teeth.
    Entries cut_map;
    for (const auto& [name, data] : map_entries(read_wad_bytes(built), "MAP01"))
        if (!data.empty()) cut_map.emplace_back(name, name == "NODES" ? data.substr(0, data.size() / 28 * 28) : data);
    dir.write("cut.wad", archive_of("MAP01", cut_map));
    EXPECT_NE(play_demo(dir, iwad, "cut.wad").status, 0);
}

}  // namespace
