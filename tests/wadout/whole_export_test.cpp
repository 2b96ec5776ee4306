// The whole archive out (-w): every entry in directory order into the
// folders of their kinds, the manifest that names each with its file (true
// names, unique file names), markers and empty entries as lines of their
// own, a map as one line, damaged entries reported by name, and the
// command lines -w refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/wadout/export_fixtures.h"
#include "tests/wadout/picture_test_fixtures.h"
#include "wadout/tree_names.h"

namespace {

using namespace picture_fixtures;

std::string small_picture(char colour) {
    return picture(2, 3, 1, 2, {column_data({{0, std::string(3, colour)}}), column_data({{1, std::string(1, colour)}})});
}

std::string sound(const std::string& samples) {
    return u16le(3) + u16le(11025) + u32le(static_cast<unsigned long>(samples.size())) + samples;
}

// An archive with an entry of every kind, the names that meet in one file
// name, a repeated name, markers, an empty entry and a map.
WadBuilder every_kind(const std::string& identification = "IWAD") {
    WadBuilder wad(identification);
    wad.add("PLAYPAL", test_palette());
    wad.add("MAP01");
    const char* sections[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                              "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP"};
    for (const char* section : sections)
        wad.add(section, std::string(section) == "VERTEXES" ? u16le(5) + u16le(0xFFF0) : "");
    wad.add("S_START")
        .add("TROOA1", small_picture('\x10'))
        .add("VILE[1", small_picture('\x11'))
        .add("VILE\\1", small_picture('\x12'))
        .add("VILE]1", small_picture('\x13'))
        .add("NOPICT", "abc")
        .add("S_END")
        .add("F_START")
        .add("FLOOR1", std::string(4096, '\x21'))
        .add("ODDFLAT", "xyz")
        .add("F_END")
        .add("DSPISTOL", sound("\x80\x81\x82"))
        .add("DSSTUB", std::string("\x03\x00\x11\x2B", 4))
        .add("D_RUNNIN", "MUS\x1A")
        .add("TITLEPIC", small_picture('\x14'))
        .add("LUMP", "one")
        .add("lump", "two")
        .add("LUMP", "three")
        .add("EMPTY");
    return wad;
}

TEST(WholeExport, EveryEntryIntoItsFolderWithTheManifest) {
    WadoutRun run(every_kind());
    const auto result = run.run({"-wtree", "-c", "a.wad"});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(run.dir.read("tree/MANIFEST.TXT"),
              "# The entries of a.wad, in its order; wadput -b builds it again from them.\r\n"
              "IWAD\r\n"
              "PLAYPAL   lumps/PLAYPAL.DRI\r\n"
              "MAP01     maps/MAP01.MAP\r\n"
              "S_START\r\n"
              "TROOA1    sprites/TROOA1.PCX\r\n"
              "VILE[1    sprites/VILE!1.PCX\r\n"
              "VILE\\\\1   sprites/VILE!1~2.PCX\r\n"
              "VILE]1    sprites/VILE!1~3.PCX\r\n"
              "NOPICT    sprites/NOPICT.DRI\r\n"
              "S_END\r\n"
              "F_START\r\n"
              "FLOOR1    flats/FLOOR1.PCX\r\n"
              "ODDFLAT   flats/ODDFLAT.DRI\r\n"
              "F_END\r\n"
              "DSPISTOL  sounds/DSPISTOL.WAV\r\n"
              "DSSTUB    lumps/DSSTUB.DRI\r\n"
              "D_RUNNIN  music/D_RUNNIN.MUS\r\n"
              "TITLEPIC  graphics/TITLEPIC.PCX\r\n"
              "LUMP      lumps/LUMP.DRI\r\n"
              "lump      lumps/lump~2.DRI\r\n"
              "LUMP      lumps/LUMP~3.DRI\r\n"
              "EMPTY\r\n");
    EXPECT_EQ(run.dir.read("tree/lumps/PLAYPAL.DRI"), test_palette());
    EXPECT_EQ(run.dir.read("tree/lumps/DSSTUB.DRI"), std::string("\x03\x00\x11\x2B", 4));
    EXPECT_EQ(run.dir.read("tree/lumps/lump~2.DRI"), "two");
    EXPECT_EQ(run.dir.read("tree/lumps/LUMP~3.DRI"), "three");
    EXPECT_EQ(run.dir.read("tree/flats/ODDFLAT.DRI"), "xyz");
    EXPECT_EQ(run.dir.read("tree/sprites/NOPICT.DRI"), "abc");
    EXPECT_EQ(run.dir.read("tree/music/D_RUNNIN.MUS"), "MUS\x1A");
    EXPECT_EQ(run.dir.read("tree/sprites/VILE!1~2.dgh"), "2,3,1,2\r\n");
    EXPECT_EQ(run.dir.read("tree/sounds/DSPISTOL.WAV").substr(44), "\x80\x81\x82");
    EXPECT_NE(run.dir.read("tree/maps/MAP01.MAP").find("[VERTEXES]"), std::string::npos);
    // The images take the archive's own PLAYPAL: no wadout.pal is needed.
    const auto image = decode_pcx(run.dir.read("tree/sprites/VILE!1~3.PCX"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->palette, shown_palette(test_palette(), false));
    EXPECT_EQ(image->at(0, 0), 0x13);
    // Nothing beside the folders and the manifest: no temporary is left.
    std::vector<std::string> top;
    for (const auto& entry : std::filesystem::directory_iterator(run.dir / "tree"))
        top.push_back(entry.path().filename().string());
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"MANIFEST.TXT", "flats", "graphics", "lumps", "maps", "music", "sounds",
                                             "sprites"}));
    EXPECT_NE(result.out.find("Wrote 4 bytes to tree/music/D_RUNNIN.MUS.\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Generated map file tree/maps/MAP01.MAP.\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.substr(result.out.size() - 25), "Wrote tree/MANIFEST.TXT.\n");
}

TEST(WholeExport, QuietRawIntoTheStartUpDirectory) {
    WadoutRun run(every_kind("PWAD"));
    const auto result = run.run({"-q", "-w", "a.wad"});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.out, "");
    const std::string manifest = run.dir.read("MANIFEST.TXT");
    EXPECT_NE(manifest.find("\r\nPWAD\r\n"), std::string::npos);
    // Without -c every file is the entry's bytes; a map is text all the same.
    EXPECT_NE(manifest.find("TROOA1    sprites/TROOA1.DRI\r\n"), std::string::npos);
    EXPECT_NE(manifest.find("DSPISTOL  sounds/DSPISTOL.DRI\r\n"), std::string::npos);
    EXPECT_NE(manifest.find("MAP01     maps/MAP01.MAP\r\n"), std::string::npos);
    EXPECT_EQ(run.dir.read("sprites/TROOA1.DRI"), small_picture('\x10'));
    EXPECT_EQ(run.dir.read("flats/FLOOR1.DRI"), std::string(4096, '\x21'));
}

TEST(WholeExport, APwadWithoutPlaypalTakesThePaletteFile) {
    WadBuilder wad;
    wad.add("S_START").add("TROOA1", small_picture('\x10')).add("S_END");
    WadoutRun run(wad);
    const auto missing = run.run({"-wt", "-c", "a.wad"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "Where is WADOUT.PAL?\nUse wadout doom.wad playpal, then rename to wadout.pal\n");
    // The tree's folder was the run's own: nothing of it is left, no temporary either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(run.dir.path()), std::filesystem::directory_iterator()),
              1);  // a.wad alone
    std::string palette = test_palette();
    palette[0] = '\x42';
    run.dir.write("wadout.pal", palette);
    ASSERT_EQ(run.run({"-q", "-wt/", "-c", "a.wad"}).status, 0);
    EXPECT_EQ(decode_pcx(run.dir.read("t/sprites/TROOA1.PCX"))->palette, shown_palette(palette, false));
}

TEST(WholeExport, DamagedEntriesAreNamedAndTheRestWritten) {
    WadBuilder wad;
    wad.add("FIRST", "1").add_record("BROKEN", 12, 5000).add_record("NEGATIVE", 12, -1).add("LAST", "2");
    WadoutRun run(wad);
    const auto result = run.run({"-q", "-wt", "a.wad"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Entry BROKEN runs past the end of a.wad.\nEntry NEGATIVE of a.wad has a negative size.\n");
    const std::string manifest = run.dir.read("t/MANIFEST.TXT");
    EXPECT_NE(manifest.find("FIRST     lumps/FIRST.DRI\r\n# not exported, damaged: BROKEN\r\n"
                            "# not exported, damaged: NEGATIVE\r\nLAST      lumps/LAST.DRI\r\n"),
              std::string::npos)
        << manifest;
    // A directory that ends before its count says so.
    WadoutRun cut(WadBuilder().add("ONE", "1").build_with_count(3));
    const auto short_directory = cut.run({"-q", "-wt", "a.wad"});
    EXPECT_EQ(short_directory.status, 1);
    EXPECT_EQ(short_directory.out, "The directory of a.wad ends after 1 of its 3 entries.\n");
}

TEST(WholeExport, AMapIsOneLineOnlyWhenTheTextHoldsItWhole) {
    const char* sections[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                              "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP"};
    const auto map_with = [&](const std::string& sidedef) {
        WadBuilder wad;
        wad.add("MAP01");
        for (const char* section : sections) wad.add(section, std::string(section) == "SIDEDEFS" ? sidedef : "");
        return wad;
    };
    const std::string names[] = {"STARTAN2", std::string("SKY\0\0\0\0\0", 8), std::string("-\0\0\0\0\0\0\0", 8)};
    const std::string whole = u16le(0) + u16le(0) + names[0] + names[1] + names[2] + u16le(0);
    WadoutRun run(map_with(whole));
    ASSERT_EQ(run.run({"-q", "-wt", "a.wad"}).status, 0);
    EXPECT_NE(run.dir.read("t/MANIFEST.TXT").find("MAP01     maps/MAP01.MAP\r\n"), std::string::npos);
    // A name with a blank, or bytes after its NUL, would not come back from
    // the text: the map's entries are lines of their own.
    for (const std::string& odd : {std::string("A B\0\0\0\0\0", 8), std::string("AB\0C\0\0\0\0", 8)}) {
        WadoutRun raw(map_with(u16le(0) + u16le(0) + odd + names[1] + names[2] + u16le(0)));
        ASSERT_EQ(raw.run({"-q", "-wt", "a.wad"}).status, 0);
        const std::string manifest = raw.dir.read("t/MANIFEST.TXT");
        EXPECT_NE(manifest.find("PWAD\r\nMAP01\r\nTHINGS\r\nLINEDEFS\r\nSIDEDEFS  lumps/SIDEDEFS.DRI\r\n"),
                  std::string::npos)
            << manifest;
    }
    // Nine entries are no whole map either.
    WadBuilder nine;
    nine.add("MAP01");
    for (std::size_t i = 0; i < 9; ++i) nine.add(sections[i], "");
    WadoutRun partial(nine);
    ASSERT_EQ(partial.run({"-q", "-wt", "a.wad"}).status, 0);
    EXPECT_EQ(partial.dir.read("t/MANIFEST.TXT").find(".MAP"), std::string::npos);
}

TEST(WholeExport, CommandLinesItRefuses) {
    WadoutRun run(every_kind());
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"-w", "a.wad", "PLAYPAL"}, {"-w", "a.wad", "PLAYPAL", "12"}, {"-w", "-l", "a.wad"}, {"-w", "-m", "a.wad"}}) {
        const auto result = run.run(args);
        EXPECT_EQ(result.status, 1) << args[1];
        EXPECT_EQ(result.out, kUsage) << args[1];
    }
    EXPECT_EQ(run.outputs(), std::vector<std::string>{});
}

}  // namespace

namespace {

// "prefix" + the number + "suffix", appended piece by piece.
std::string numbered(const char* prefix, int number, const char* suffix = "") {
    std::string text(prefix);
    text.append(std::to_string(number));
    text.append(suffix);
    return text;
}

// Many names in one folder (past the names kept unsorted), each repeated
// later in another case: every repeat is told apart, in order.
TEST(WholeExport, TreeNamesStayUniqueOverManyEntries) {
    using wad::wadout::TreeFolder;
    wad::wadout::TreeNames names;
    const auto name = [](int i, bool lower) { return wad::EntryName::from_text(numbered(lower ? "n" : "N", i)); };
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(names.stem(TreeFolder::lumps, name(i, false)), numbered("lumps/N", i));
    for (int i = 0; i < 3000; i += 7) {
        EXPECT_EQ(names.stem(TreeFolder::lumps, name(i, true)), numbered("lumps/n", i, "~2"));
        EXPECT_EQ(names.stem(TreeFolder::lumps, name(i, false)), numbered("lumps/N", i, "~3"));
    }
    // Another folder keeps names of its own.
    EXPECT_EQ(names.stem(TreeFolder::sprites, name(5, false)), "sprites/N5");
    EXPECT_EQ(names.stem(TreeFolder::sprites, wad::EntryName::from_text("A.B C~")), "sprites/A!B!C!");
}

}  // namespace
