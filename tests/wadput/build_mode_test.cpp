// Build mode (-b): an archive from a manifest, each file converted by its
// extension and stored at its exact size in the manifest's order; the lines
// a user adds, removes or moves; and the failures, each naming its line,
// that leave no new WAD behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "tests/rawgen/rawgen_fixtures.h"
#include "tests/support/doom_picture.h"
#include "tests/support/wad_builder.h"
#include "tests/wadput/wadput_fixtures.h"

namespace fs = std::filesystem;

namespace {

using wadput_test::directory_of;
using Names = std::vector<std::string>;

std::string tree_palette() {
    std::string bytes;
    for (int i = 0; i < 768; ++i) bytes.push_back(static_cast<char>((i * 37 + i / 3) & 0xFF));
    return bytes;
}

// A 64 x 64 PCX image of the given indices, with the palette as wadout
// shows it (index 247 cyan).
std::string flat_pcx(const std::string& palette) {
    std::vector<std::uint8_t> pixels(64 * 64);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i % 7 + 3);
    std::string image = rawgen_test::pcx_image(64, 64, pixels);
    std::string shown = palette;
    shown.replace(3 * 247, 3, std::string("\x00\xFF\xFF", 3));
    return image.replace(image.size() - 768, 768, shown);
}

struct Tree {
    ScratchDir dir;
    Tree() {
        for (const char* folder : {"lumps", "flats", "sounds", "music", "maps"}) fs::create_directory(dir / folder);
        dir.write("lumps/PLAYPAL.DRI", tree_palette());
        dir.write("lumps/a.DRI", "hello");
        dir.write("flats/flat.pcx", flat_pcx(tree_palette()));
        dir.write("sounds/s.WAV", rawgen_test::wav_file(11025, 3, "abc"));
        dir.write("music/m.MUS", "MUS\x1A!");
        dir.write("maps/MAP01.MAP", "[VERTEXES] FORMAT: X, Y\r\n     5,   -16\r\n[END]\r\n");
    }
    RunResult build(const std::string& manifest) const {
        dir.write("tree.txt", manifest);
        return run_wadput(dir.path(), {"-b", "tree.txt", "new.wad"});
    }
};

const char* const kManifest =
    "# my mod, from its files\r\n"
    "\r\n"
    "PWAD\r\n"
    "PLAYPAL   lumps/PLAYPAL.DRI\r\n"
    "  # an indented comment\r\n"
    "F_START\n"
    "FLAT1 \t flats/flat.pcx\n"
    "F_END\n"
    "DSX       sounds/s.WAV\n"
    "D_X       music/m.MUS\n"
    "MAP01     maps/MAP01.MAP\n"
    "A         lumps/a.DRI\n"
    "a\\x20b    lumps/a.DRI\n"
    "MARK\n";

TEST(WadputBuildMode, EveryKindOfFileAtItsExactSize) {
    Tree tree;
    const RunResult result = tree.build(kManifest);
    EXPECT_EQ(result.out, "Wrote new.wad from tree.txt.\n");
    ASSERT_EQ(result.status, 0);
    const ReadWad wad = read_wad_file(tree.dir / "new.wad");
    EXPECT_EQ(wad.identification, "PWAD");
    EXPECT_EQ(directory_of(wad),
              (Names{"PLAYPAL:768", "F_START:0", "FLAT1:4096", "F_END:0", "DSX:11", "D_X:5", "MAP01:0", "THINGS:0",
                     "LINEDEFS:0", "SIDEDEFS:0", "VERTEXES:4", "SEGS:0", "SSECTORS:0", "NODES:0", "SECTORS:0",
                     "REJECT:0", "BLOCKMAP:0", "A:5", "a b:5", "MARK:0"}));
    const auto data = [&](std::size_t i) { return wad.data(wad.records[i]); };
    EXPECT_EQ(data(0), tree_palette());
    std::string flat;
    for (int i = 0; i < 4096; ++i) flat.push_back(static_cast<char>(i % 7 + 3));
    EXPECT_EQ(data(2), flat);
    EXPECT_EQ(data(4), u16le(3) + u16le(11025) + u32le(3) + "abc");  // no padding
    EXPECT_EQ(data(5), "MUS\x1A!");
    EXPECT_EQ(data(10), u16le(5) + u16le(0xFFF0));
    EXPECT_EQ(data(17), "hello");
    EXPECT_EQ(data(18), "hello");
    wadput_test::expect_packed_layout(wad);
    EXPECT_FALSE(tree.dir.exists("xyz_123.456"));
}

// A MIDI file of one track holding a text: 31 bytes, stored as they are.
const std::string kMidi = std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\x09\0\xFF\x01\x01x\0\xFF\x2F\0", 31);

TEST(WadputBuildMode, MidiFilesAreCheckedAndStoredAsTheyAre) {
    Tree tree;
    tree.dir.write("music/song.MID", kMidi);
    tree.dir.write("music/other.midi", kMidi);
    tree.dir.write("music/bad.MID", kMidi.substr(0, 30));
    RunResult result = tree.build("PWAD\nD_A music/song.MID\nD_B music/other.midi\n");
    ASSERT_EQ(result.status, 0) << result.out;
    const ReadWad wad = read_wad_file(tree.dir / "new.wad");
    EXPECT_EQ(directory_of(wad), (Names{"D_A:31", "D_B:31"}));
    EXPECT_EQ(wad.data(wad.records[0]), kMidi);
    fs::remove(tree.dir / "new.wad");
    result = tree.build("PWAD\nD_A music/song.MID\nD_C music/bad.MID\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "tree.txt, line 3: Can't convert music/bad.MID: track 1 runs past the end of the file.\n");
    EXPECT_FALSE(tree.dir.exists("new.wad"));
}

// Texture texts take their patch indices from the manifest's PNAMES (text
// or raw, before or after them); a name it lacks fails the line, as the
// build changes no file.
TEST(WadputBuildMode, TextureTextsIndexTheManifestsPnames) {
    Tree tree;
    tree.dir.write("lumps/PNAMES.TXT", "WALL\r\nDOOR\r\n");
    tree.dir.write("lumps/PNAMES.DRI", u32le(2) + std::string("DOOR\0\0\0\0WALL\0\0\0\0", 16));
    tree.dir.write("lumps/TEXTURE1.TXT", "T 64 64\r\n* DOOR 0 0\r\n");
    tree.dir.write("lumps/texture2.txt", "U 8 8\r\n* NEWPAT 0 0\r\n");
    const std::string texture = u32le(1) + u32le(8) + std::string("T\0\0\0\0\0\0\0", 8) + u32le(0) + u16le(64) +
                                u16le(64) + u32le(0) + u16le(1) + u16le(0) + u16le(0);
    for (const char* pnames : {"lumps/PNAMES.TXT", "lumps/PNAMES.DRI"}) {
        fs::remove(tree.dir / "new.wad");
        const RunResult result = tree.build(std::string("PWAD\nTEXTURE1 lumps/TEXTURE1.TXT\nPNAMES ") + pnames + "\n");
        ASSERT_EQ(result.status, 0) << result.out;
        const ReadWad wad = read_wad_file(tree.dir / "new.wad");
        ASSERT_EQ(wad.records.size(), 2u);
        const bool text = std::string(pnames).ends_with(".TXT");
        EXPECT_EQ(wad.data(wad.records[0]), texture + (text ? u16le(1) : u16le(0)) + u16le(0) + u16le(0));
        if (text) {
            EXPECT_EQ(wad.data(wad.records[1]), u32le(2) + std::string("WALL\0\0\0\0DOOR\0\0\0\0", 16));
        }
    }
    fs::remove(tree.dir / "new.wad");
    const RunResult result = tree.build("PWAD\nTEXTURE2 lumps/texture2.txt\nPNAMES lumps/PNAMES.TXT\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              "tree.txt, line 2: lumps/texture2.txt names patches the manifest's PNAMES lacks: NEWPAT (rawgen adds "
              "them to PNAMES.TXT)\n");
    EXPECT_FALSE(tree.dir.exists("new.wad"));
}

TEST(WadputBuildMode, AnIwadStaysAnIwadAndAnEmptyManifestIsAnEmptyArchive) {
    Tree tree;
    ASSERT_EQ(tree.build("IWAD\r\n").status, 0);
    EXPECT_EQ(tree.dir.read("new.wad"), "IWAD" + u32le(0) + u32le(12));
}

TEST(WadputBuildMode, FailuresNameTheLineAndLeaveNoNewWad) {
    Tree tree;
    tree.dir.write("lumps/x.TXT", "text");
    ASSERT_EQ(::mkfifo((tree.dir / "lumps/fifo.DRI").c_str(), 0600), 0);
    tree.dir.write("sounds/short.WAV", "RIFF");
    tree.dir.write("maps/BAD.MAP", "[THINGS]\r\n     1\r\n[END]\r\n");
    const struct {
        std::string manifest;
        std::string message;
    } cases[] = {
        {"PWAD\nA lumps/a.DRI\nB lumps/none.DRI\n", "tree.txt, line 3: can't open lumps/none.DRI\n"},
        {"PWAD\nA lumps\n", "tree.txt, line 2: can't open lumps\n"},
        {"PWAD\nA lumps/fifo.DRI\n", "tree.txt, line 2: lumps/fifo.DRI is not a regular file\n"},
        {"PWAD\nA lumps/x.TXT\n", "tree.txt, line 2: no converter for lumps/x.TXT (an entry's raw data goes in a .DRI file)\n"},
        {"PWAD\n\nS sounds/short.WAV\n",
         "tree.txt, line 3: Can't convert sounds/short.WAV: 4 bytes, shorter than a WAV header (44 bytes).\n"},
        {"PWAD\nTOOLONGNAME lumps/a.DRI\n", "tree.txt, line 2: a name longer than 8 bytes\n"},
        {"# c\nA lumps/a.DRI\n", "tree.txt, line 2: the archive's kind (IWAD or PWAD) must come before the entries\n"},
        {"# only a comment\r\n", "tree.txt holds no line IWAD or PWAD: it is no manifest.\n"},
        {"PWAD\nMAP01 maps/BAD.MAP\n",
         "tree.txt, line 2: Error in scanning data string in maps/BAD.MAP, line 2\n     1\r\n\n"},
    };
    for (const auto& c : cases) {
        const RunResult result = tree.build(c.manifest);
        EXPECT_EQ(result.status, 1) << c.manifest;
        EXPECT_EQ(result.out, c.message) << c.manifest;
        EXPECT_FALSE(tree.dir.exists("new.wad")) << c.manifest;
        EXPECT_FALSE(tree.dir.exists("xyz_123.456")) << c.manifest;
    }
}

TEST(WadputBuildMode, CommandLineAndTheNewWad) {
    Tree tree;
    tree.dir.write("tree.txt", "PWAD\n");
    for (const auto& args : std::vector<std::vector<std::string>>{{"-b", "tree.txt"}, {"-b", "tree.txt", "n.wad", "x"}}) {
        const RunResult result = run_wadput(tree.dir.path(), args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, wadput_test::kUsage);
    }
    EXPECT_EQ(run_wadput(tree.dir.path(), {"-b", "none.txt", "n.wad"}).out, "Can't open manifest none.txt\n");
    tree.dir.write("old.wad", "keep");
    const RunResult existing = run_wadput(tree.dir.path(), {"-B", "tree.txt", "old.wad"});
    EXPECT_EQ(existing.status, 1);
    EXPECT_EQ(existing.out, "Will not overwrite existing file old.wad\n");
    EXPECT_EQ(tree.dir.read("old.wad"), "keep");
    // A manifest elsewhere: its paths are taken from its own directory.
    fs::create_directory(tree.dir / "out");
    const RunResult elsewhere = run_wadput(tree.dir / "out", {"-b", "../tree.txt", "n.wad"});
    EXPECT_EQ(elsewhere.status, 0) << elsewhere.out;
    tree.dir.write("tree.txt", "PWAD\nA lumps/a.DRI\n");
    ASSERT_EQ(run_wadput(tree.dir / "out", {"-b", "../tree.txt", "m.wad"}).status, 0);
    EXPECT_EQ(directory_of(read_wad_file(tree.dir / "out/m.wad")), Names{"A:5"});
}

// The road through a tree: wadout -w -c writes it, the user adds, removes
// and moves lines, and wadput -b builds exactly that.
TEST(WadputBuildMode, TheBuildFollowsTheEditedManifest) {
    ScratchDir dir;
    // A picture as rawgen encodes one (each post's pad bytes repeat its
    // end pixels), so that the whole archive comes back byte for byte.
    std::string picture = u16le(1) + u16le(2) + u16le(0) + u16le(0) + u32le(12) + std::string("\x00\x02\x31\x31\x32\x32\xFF", 7);
    WadBuilder source("IWAD");
    source.add("PLAYPAL", tree_palette()).add("S_START").add("TROOA1", picture).add("S_END").add("ONE", "1").add("TWO", "22");
    dir.write("a.wad", source.build());
    const RunResult out = run_wadout(dir.path(), {"-q", "-wt", "-c", "a.wad"});
    ASSERT_EQ(out.status, 0) << out.out;
    const std::string manifest = dir.read("t/MANIFEST.TXT");
    ASSERT_EQ(run_wadput(dir.path(), {"-b", "t/MANIFEST.TXT", "same.wad"}).status, 0);
    EXPECT_EQ(dir.read("same.wad"), dir.read("a.wad"));

    // A new sprite from a copy of the files of another, a line moved, a line removed.
    fs::copy_file(dir / "t/sprites/TROOA1.PCX", dir / "t/sprites/NEWSA1.PCX");
    fs::copy_file(dir / "t/sprites/TROOA1.dgh", dir / "t/sprites/NEWSA1.dgh");
    std::string edited = manifest;
    edited.replace(edited.find("S_END"), 5, "NEWSA1 sprites/NEWSA1.PCX\r\nS_END");
    edited.erase(edited.find("ONE       lumps/ONE.DRI\r\n"), 25);
    edited += "ONE lumps/ONE.DRI\r\n";
    dir.write("t/MANIFEST.TXT", edited);
    ASSERT_EQ(run_wadput(dir.path(), {"-b", "t/MANIFEST.TXT", "new.wad"}).status, 0);
    const ReadWad wad = read_wad_file(dir / "new.wad");
    EXPECT_EQ(wad.identification, "IWAD");
    EXPECT_EQ(directory_of(wad), (Names{"PLAYPAL:768", "S_START:0", "TROOA1:19", "NEWSA1:19", "S_END:0", "TWO:2", "ONE:1"}));
    EXPECT_EQ(wad.data(wad.records[3]), picture);
    // A line removed removes its entry.
    edited.erase(edited.find("TWO       lumps/TWO.DRI\r\n"), 25);
    dir.write("t/MANIFEST.TXT", edited);
    ASSERT_EQ(run_wadput(dir.path(), {"-b", "t/MANIFEST.TXT", "less.wad"}).status, 0);
    EXPECT_EQ(directory_of(read_wad_file(dir / "less.wad")),
              (Names{"PLAYPAL:768", "S_START:0", "TROOA1:19", "NEWSA1:19", "S_END:0", "ONE:1"}));
}

}  // namespace

namespace {

// A map text is read a section at a time, a long section in pieces: what
// it stores is what rawgen makes of the whole text, for a text as wadout
// wrote it and as a user may leave it (a byte-order mark, sections in
// another order or twice, no "[END]"), and a failure names the line of the
// whole text.
TEST(WadputBuildMode, MapTextsComeInPiecesAsRawgenMakesThemWhole) {
    ScratchDir dir;
    std::string things, vertexes;
    for (int i = 0; i < 5000; ++i)
        things += u16le(i & 0xFFFF) + u16le(static_cast<unsigned>(-i) & 0xFFFF) + u16le((i * 45) % 360) + u16le(3001) + u16le(i & 0x1F);
    for (int i = 0; i < 3000; ++i) vertexes += u16le(5) + u16le(0xFFF0);
    WadBuilder source;
    source.add("MAP01");
    for (const char* section : wadput_test::kSectionNames) {
        const std::string name = section;
        source.add(name, name == "THINGS" ? things : name == "VERTEXES" ? vertexes : name == "NODES" ? "\x01\x02\x03" : "");
    }
    dir.write("a.wad", source.build());
    ASSERT_EQ(run_wadout(dir.path(), {"-q", "-wt", "a.wad"}).status, 0);
    const std::string text = dir.read("t/maps/MAP01.MAP");
    ASSERT_GT(text.size(), 200000u);  // THINGS takes several pieces

    // The sections of the map raw entry file rawgen makes of a text.
    const auto rawgen_of = [&](const std::string& map_text) -> std::optional<Names> {
        ScratchDir own;
        own.write("MAP01.MAP", map_text);
        if (run_rawgen(own.path()).status != 0) return std::nullopt;
        const std::string raw = own.read("MAP01.DRI");
        Names sections;
        for (std::size_t slot = 0; slot < 10; ++slot)
            sections.push_back(raw.substr(u32le_at(raw, 4 * slot), u32le_at(raw, 40 + 4 * slot)));
        return sections;
    };
    const auto built_of = [&](const std::string& map_text) -> std::optional<Names> {
        dir.write("t/maps/MAP01.MAP", map_text);
        fs::remove(dir / "new.wad");
        const RunResult result = run_wadput(dir.path(), {"-b", "t/MANIFEST.TXT", "new.wad"});
        if (result.status != 0) return std::nullopt;
        const ReadWad wad = read_wad_file(dir / "new.wad");
        Names sections;
        // The sections follow one another from the header on, and the file
        // ends with the directory: nothing is left of a text stored in
        // pieces, then whole.
        std::int64_t end = 12;
        for (std::size_t i = 1; i < wad.records.size(); ++i) {
            sections.push_back(wad.data(wad.records[i]));
            EXPECT_EQ(wad.records[i].position, end) << map_text.size() << ", entry " << i;
            end += wad.records[i].size;
        }
        EXPECT_EQ(wad.directory_position, end) << map_text.size();
        EXPECT_EQ(wad.bytes.size(), static_cast<std::size_t>(end) + 16 * wad.records.size()) << map_text.size();
        return sections;
    };
    const std::size_t vertexes_at = text.find("[VERTEXES]"), nodes_at = text.find("[NODES]");
    const std::string moved = text.substr(vertexes_at, nodes_at - vertexes_at) + text.substr(0, vertexes_at) +
                              text.substr(nodes_at);
    const std::string twice = text.substr(0, nodes_at) + text.substr(vertexes_at, nodes_at - vertexes_at) +
                              text.substr(nodes_at);
    // THINGS again, empty, after the sections before NODES went into the new WAD.
    const std::string twice_smaller = text.substr(0, nodes_at) + "[THINGS] FORMAT: X, Y, ANGLE, TYPE, ATTRIBUTES\r\n" +
                                      text.substr(nodes_at);
    for (const std::string& variant :
         {text, "\xEF\xBB\xBF" + text, moved, twice, twice_smaller, text.substr(0, text.find("[END]"))}) {
        const auto expected = rawgen_of(variant);
        EXPECT_EQ(built_of(variant), expected) << variant.size();
    }
    const auto built = built_of(text);
    ASSERT_TRUE(built);
    EXPECT_EQ((*built)[0], things);
    EXPECT_EQ((*built)[3], vertexes);

    // A line of too few fields deep in THINGS: the whole text's line number.
    std::string broken = text;
    std::size_t at = 0;
    for (int line = 1; line < 3000; ++line) at = broken.find('\n', at) + 1;
    broken.replace(at, broken.find('\n', at) - at, "     1,     2\r");
    dir.write("t/maps/MAP01.MAP", broken);
    fs::remove(dir / "new.wad");
    const RunResult failed = run_wadput(dir.path(), {"-b", "t/MANIFEST.TXT", "new.wad"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "t/MANIFEST.TXT, line 3: Error in scanning data string in t/maps/MAP01.MAP, line 3000\n"
                          "     1,     2\r\n\n");
    EXPECT_FALSE(dir.exists("new.wad"));
}

}  // namespace

namespace {

// Wall textures take the road as text (wadout -w -c) and back exactly; a
// texture text that names a patch PNAMES lacks is refused by its line.
TEST(WadputBuildMode, WallTexturesAsTextAndBack) {
    ScratchDir dir;
    const std::string pnames = u32le(2) + std::string("WALL1\0\0\0WALL2\0\0\0", 16);
    // One texture of 64 x 72 with two patches, in the DOOM layout.
    std::string texture = std::string("BIGDOOR1", 8) + u32le(0) + u16le(64) + u16le(72) + u32le(0) + u16le(2);
    texture += u16le(0) + u16le(0) + u16le(0) + u16le(1) + u16le(0);
    texture += u16le(32) + u16le(8) + u16le(1) + u16le(1) + u16le(0);
    const std::string texture1 = u32le(1) + u32le(8) + texture;
    WadBuilder source;
    source.add("TEXTURE1", texture1).add("PNAMES", pnames);
    dir.write("a.wad", source.build());
    ASSERT_EQ(run_wadout(dir.path(), {"-q", "-wt", "-c", "a.wad"}).status, 0);
    const std::string manifest = dir.read("t/MANIFEST.TXT");
    EXPECT_NE(manifest.find("TEXTURE1  lumps/TEXTURE1.TXT\r\nPNAMES    lumps/PNAMES.TXT\r\n"), std::string::npos)
        << manifest;
    ASSERT_EQ(run_wadput(dir.path(), {"-b", "t/MANIFEST.TXT", "new.wad"}).status, 0);
    const ReadWad wad = read_wad_file(dir / "new.wad");
    ASSERT_EQ(directory_of(wad), (Names{"TEXTURE1:" + std::to_string(texture1.size()), "PNAMES:20"}));
    EXPECT_EQ(wad.data(wad.records[0]), texture1);
    EXPECT_EQ(wad.data(wad.records[1]), pnames);

    std::string text = dir.read("t/lumps/TEXTURE1.TXT");
    const std::size_t patch = text.find("WALL2");
    ASSERT_NE(patch, std::string::npos);
    text.replace(patch, 5, "WALL9");
    dir.write("t/lumps/TEXTURE1.TXT", text);
    const RunResult refused = run_wadput(dir.path(), {"-b", "t/MANIFEST.TXT", "other.wad"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "t/MANIFEST.TXT, line 3: t/lumps/TEXTURE1.TXT names patches the manifest's PNAMES lacks: "
                           "WALL9 (rawgen adds them to PNAMES.TXT)\n");
    EXPECT_FALSE(dir.exists("other.wad"));
}

TEST(WadputBuildMode, MusicThatIsNoReadableMidiFileComesBackAsItWas) {
    // A lump that begins like a MIDI file but does not read as one (cut
    // short) is kept in the tree as .MUS, stored as it is by the build.
    ScratchDir dir;
    const std::string cut = std::string("MThd", 4) + u32le(0x06000000) + std::string("\0\x01\0\x01", 4);
    WadBuilder source;
    source.add("D_CUT", cut);
    dir.write("a.wad", source.build());
    ASSERT_EQ(run_wadout(dir.path(), {"-q", "-wt", "-c", "a.wad"}).status, 0);
    EXPECT_NE(dir.read("t/MANIFEST.TXT").find("D_CUT     music/D_CUT.MUS\r\n"), std::string::npos)
        << dir.read("t/MANIFEST.TXT");
    ASSERT_EQ(run_wadput(dir.path(), {"-b", "t/MANIFEST.TXT", "new.wad"}).status, 0);
    const ReadWad wad = read_wad_file(dir / "new.wad");
    ASSERT_EQ(wad.records.size(), 1u);
    EXPECT_EQ(wad.data(wad.records[0]), cut);
}

}  // namespace
