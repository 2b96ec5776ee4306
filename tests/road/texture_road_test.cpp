// Wall textures on the road: `wadout -c` writes TEXTURE1, TEXTURE2 and
// PNAMES as text, rawgen makes the entries again byte for byte (the real
// archives, and a small one with duplicates, repeated and unused names,
// masked and stepdir fields); a new patch named in a texture text is
// appended to PNAMES.TXT; errors name the file and line; and a PWAD with a
// new texture built this way loads in Debian's dsda-doom, which refuses it
// without the texture or its patch.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"
#include "tests/support/tools.h"
#include "tests/support/wad_builder.h"
#include "tests/support/wad_reader.h"

namespace {

namespace fs = std::filesystem;

std::string name8(const std::string& name) {
    std::string field = name;
    field.resize(8, '\0');
    return field;
}

struct Patch {
    int x, y, index, stepdir = 0;
};
struct Texture {
    std::string name;
    int width, height;
    std::vector<Patch> patches;
    unsigned masked = 0;
};

std::string texture_entry(const std::vector<Texture>& textures) {
    std::string table = u32le(textures.size()), records;
    for (const Texture& t : textures) {
        table += u32le(4 + 4 * textures.size() + records.size());
        records += name8(t.name) + u32le(t.masked) + u16le(t.width) + u16le(t.height) + u32le(0) +
                   u16le(static_cast<unsigned>(t.patches.size()));
        for (const Patch& p : t.patches)
            records += u16le(static_cast<unsigned>(p.x) & 0xFFFF) + u16le(static_cast<unsigned>(p.y) & 0xFFFF) +
                       u16le(p.index) + u16le(p.stepdir) + u16le(0);
    }
    return table + records;
}

std::string pnames_entry(const std::vector<std::string>& names) {
    std::string bytes = u32le(names.size());
    for (const auto& name : names) bytes += name8(name);
    return bytes;
}

// Repeated (WALL at 0 and 2) and unused (UNUSED) names; a duplicate texture,
// a masked one and a patch with stepdir.
const std::string kPnames = pnames_entry({"WALL", "DOOR", "WALL", "UNUSED"});
const std::string kTexture1 = texture_entry({
    {"WALL1", 64, 128, {{0, 0, 0}, {32, -16, 1, 1}}},
    {"WALL1", 64, 128, {{0, 0, 0}}},
    {"GRATE", 64, 64, {{0, 0, 2}}, 1},
});
const std::string kTexture2 = texture_entry({{"DOOR9", 128, 72, {{0, 0, 1}, {64, 0, 1}}}});

std::string rawgen_lines(const std::string& out) { return out.substr(out.find("Reading directory...")); }

// Exports the entries with -c into a fresh directory, then converts there.
void export_as_text(const ScratchDir& dir, const std::string& wad, const std::vector<std::string>& entries) {
    for (const auto& entry : entries) {
        const RunResult out = run_wadout(dir.path(), {"-c", wad, entry});
        EXPECT_EQ(out.status, 0) << out.out;
        EXPECT_TRUE(dir.exists(entry + ".TXT")) << out.out;
    }
}

TEST(TextureRoad, ASmallArchiveComesBackByteForByte) {
    ScratchDir dir;
    dir.write("a.wad",
              WadBuilder().add("PNAMES", kPnames).add("TEXTURE1", kTexture1).add("TEXTURE2", kTexture2).build());
    const RunResult out = run_wadout(dir.path(), {"-c", "a.wad", "TEXTURE1"});
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.out, "Wrote " + std::to_string(dir.read("TEXTURE1.TXT").size()) + " bytes to TEXTURE1.TXT.\n");
    export_as_text(dir, "a.wad", {"TEXTURE2", "PNAMES"});
    EXPECT_EQ(dir.read("PNAMES.TXT"), "WALL\r\nDOOR\r\nWALL\r\nUNUSED\r\n");
    const std::string text = dir.read("TEXTURE1.TXT");
    for (const char* line : {"WALL1       64   128\r\n*   WALL         0     0\r\n"
                             "*   DOOR        32   -16 ;@ stepdir=1\r\nWALL1       64   128\r\n",
                             "GRATE       64    64 ;@ masked=1\r\n*   WALL         0     0 ;@ patch=2\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << text;
    dir.write("NOTES.TXT", "no entry\n");  // other .TXT files are no entries

    const RunResult back = run_rawgen(dir.path());
    EXPECT_EQ(back.status, 0);
    EXPECT_EQ(rawgen_lines(back.out),
              "Reading directory...\n\nConverting PNAMES.TXT... Wrote 36 bytes.\nConverting TEXTURE1.TXT... Wrote " +
                  std::to_string(kTexture1.size()) + " bytes.\nConverting TEXTURE2.TXT... Wrote " +
                  std::to_string(kTexture2.size()) + " bytes.\n");
    EXPECT_EQ(dir.read("PNAMES.DRI"), kPnames);
    EXPECT_EQ(dir.read("TEXTURE1.DRI"), kTexture1);
    EXPECT_EQ(dir.read("TEXTURE2.DRI"), kTexture2);
    EXPECT_FALSE(dir.exists("NOTES.DRI"));

    // Without -c the entries are raw, as before.
    const RunResult raw = run_wadout(dir.path(), {"a.wad", "TEXTURE1"});
    EXPECT_EQ(raw.out, "Wrote " + std::to_string(kTexture1.size()) + " bytes to TEXTURE1.DRI.\n");
}

// Entries of those names whose bytes are not of their format stay raw.
TEST(TextureRoad, BytesOfNoTextureFormatAreWrittenRaw) {
    ScratchDir dir;
    dir.write("a.wad", WadBuilder().add("TEXTURE1", u32le(3) + u32le(16)).add("PNAMES", u32le(2) + "WALL").build());
    for (const char* entry : {"TEXTURE1", "PNAMES"}) {
        const RunResult out = run_wadout(dir.path(), {"-c", "a.wad", entry});
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(out.out, std::string("Wrote 8 bytes to ") + entry + ".DRI.\n");
        EXPECT_FALSE(dir.exists(std::string(entry) + ".TXT"));
    }
}

// A texture made from a new patch: the name is appended to PNAMES.TXT (the
// Converting line says so) and PNAMES.DRI is written with it, whatever the
// order and case of the files.
TEST(TextureRoad, ANewPatchNameIsAppendedToPnames) {
    ScratchDir dir;
    dir.write("pnames.txt", "WALL\r\nDOOR");
    dir.write("texture1.txt", "NEWTEX 64 64\n* NEWPAT 0 0\n* DOOR 8 8\n* MORE 1 1\nOLD 8 8\n* WALL 0 0\n");
    const RunResult back = run_rawgen(dir.path());
    EXPECT_EQ(back.status, 0);
    const std::string pnames = pnames_entry({"WALL", "DOOR", "NEWPAT", "MORE"});
    const std::string textures =
        texture_entry({{"NEWTEX", 64, 64, {{0, 0, 2}, {8, 8, 1}, {1, 1, 3}}}, {"OLD", 8, 8, {{0, 0, 0}}}});
    EXPECT_EQ(rawgen_lines(back.out),
              "Reading directory...\n\nConverting pnames.txt... Wrote 20 bytes.\n"
              "Converting texture1.txt... Wrote " +
                  std::to_string(textures.size()) +
                  " bytes. Added to pnames.txt: NEWPAT, MORE (pnames.DRI written again, 36 bytes).\n");
    EXPECT_EQ(dir.read("pnames.txt"), "WALL\r\nDOOR\r\nNEWPAT\r\nMORE\r\n");
    EXPECT_EQ(dir.read("pnames.DRI"), pnames);
    EXPECT_EQ(dir.read("texture1.DRI"), textures);
}

TEST(TextureRoad, AnErrorNamesTheFileAndLineAndTheWalkGoesOn) {
    ScratchDir dir;
    dir.write("PNAMES.TXT", "WALL\n");
    dir.write("TEXTURE1.TXT", "; mine\n* WALL 0 0\n");
    dir.write("TEXTURE2.TXT", "A 8 8\n* WALL 0 0\n");
    const RunResult back = run_rawgen(dir.path());
    EXPECT_EQ(back.status, 1);
    EXPECT_EQ(rawgen_lines(back.out),
              "Reading directory...\n\nConverting PNAMES.TXT... Wrote 12 bytes.\n"
              "Converting TEXTURE1.TXT... TEXTURE1.TXT, line 2: a patch line before any texture.\n"
              "Converting TEXTURE2.TXT... Wrote 40 bytes.\n");
    EXPECT_FALSE(dir.exists("TEXTURE1.DRI"));
}

TEST(TextureRoad, FreedoomAndFreedmTexturesComeBackByteForByte) {
    for (const char* name : {"freedoom1.wad", "freedoom2.wad", "freedm.wad"}) {
        const std::string wad = freedoom_path(name);
        if (wad.empty()) {
            if (std::getenv("CI")) ADD_FAILURE() << name << " is missing on CI";
            continue;
        }
        const ReadWad archive = read_wad_file(wad);
        ScratchDir dir;
        std::vector<std::pair<std::string, std::string>> entries;
        for (const char* entry : {"TEXTURE1", "TEXTURE2", "PNAMES"})
            for (const auto& r : archive.records)
                if (r.name == entry) {
                    entries.emplace_back(entry, archive.data(r));
                    break;
                }
        ASSERT_GE(entries.size(), 2u) << name;
        for (const auto& [entry, data] : entries) export_as_text(dir, wad, {entry});
        const RunResult back = run_rawgen(dir.path());
        EXPECT_EQ(back.status, 0) << back.out;
        for (const auto& [entry, data] : entries) EXPECT_EQ(dir.read(entry + ".DRI"), data) << name << " " << entry;
    }
}

// A patch of 64 x 128 pixels, one post a column.
std::string patch_picture() {
    const int width = 64, height = 128;
    std::string header = u16le(width) + u16le(height) + u16le(0) + u16le(0), columns;
    for (int x = 0; x < width; ++x) {
        header += u32le(8 + 4 * width + columns.size());
        columns += std::string{0, static_cast<char>(height), 0};
        for (int y = 0; y < height; ++y) columns.push_back(static_cast<char>(96 + (x / 8 + y / 16) % 8));
        columns += std::string{0, '\xFF'};
    }
    return header + columns;
}

// MAP01's text with every middle texture of its sidedefs made NEWWALL.
std::string walls_of_newwall(const std::string& map) {
    std::string out, section;
    std::size_t at = 0;
    while (at < map.size()) {
        const std::size_t end = map.find("\r\n", at);
        std::string line = map.substr(at, end - at);
        at = end == std::string::npos ? map.size() : end + 2;
        if (line.rfind("[", 0) == 0) section = line.substr(0, line.find(']') + 1);
        if (section == "[SIDEDEFS]" && !line.empty() && line[0] != '[') {
            std::vector<std::size_t> commas;
            for (std::size_t k = 0; k < line.size(); ++k)
                if (line[k] == ',') commas.push_back(k);
            const std::string middle = line.substr(commas[3] + 1, commas[4] - commas[3] - 1);
            if (middle.find('-') == std::string::npos) line.replace(commas[3] + 1, middle.size(), " NEWWALL ");
        }
        out += line + "\r\n";
    }
    return out;
}

// The engine's status for the PWAD on freedoom2's MAP01 (a second of a demo),
// through a shell line, as a refusal is a status the test runner would take
// for a crash; and what it printed.
std::pair<int, std::string> engine_run(const ScratchDir& dir, const std::string& iwad, const std::string& pwad) {
    std::string demo = {109, 2, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    for (int tic = 0; tic < 35; ++tic) demo += {25, 0, 0, 0};
    dir.write("demo.lmp", demo + '\x80');
    RunOptions options;
    options.env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"HOME", dir.path()}};
    const RunResult run = run_in(dir.path(), "/bin/sh",
                                 {"-c", "\"$@\"; echo \"status $?\"", "sh", "/usr/games/dsda-doom", "-iwad", iwad,
                                  "-file", pwad, "-nodraw", "-nosound", "-timedemo", "demo.lmp"},
                                 options);
    const std::size_t at = run.out.rfind("status ");
    return {at == std::string::npos ? -1 : std::atoi(run.out.c_str() + at + 7), run.out + run.err};
}

TEST(TextureRoad, AnEngineLoadsAMapOnANewTexture) {
    REQUIRE_FREEDOOM(iwad, "freedoom2.wad");
    REQUIRE_TOOL("test -x /usr/games/dsda-doom", "dsda-doom", "dsda-doom");
    ScratchDir dir;
    export_as_text(dir, iwad, {"TEXTURE1", "PNAMES"});
    ASSERT_EQ(run_wadout(dir.path(), {iwad, "MAP01"}).status, 0);
    dir.write("MAP01.MAP", walls_of_newwall(dir.read("MAP01.MAP")));
    dir.write("NEWPAT.DRI", patch_picture());
    dir.write("TEXTURE1.TXT", dir.read("TEXTURE1.TXT") + "NEWWALL 64 128\r\n*   NEWPAT 0 0\r\n");
    const RunResult back = run_rawgen(dir.path());
    ASSERT_EQ(back.status, 0) << back.out;
    EXPECT_NE(back.out.find(" Added to PNAMES.TXT: NEWPAT (PNAMES.DRI written again, "), std::string::npos) << back.out;
    // The map's walls use the texture, which the engine passes over when it
    // is missing; its sky (UMAPINFO) too, which the engine requires.
    dir.write("UMAPINFO.DRI", "MAP MAP01\n{\n  skytexture = \"NEWWALL\"\n}\n");
    const std::string lumps = "PNAMES,PNAMES\r\nNEWPAT,NEWPAT\r\nUMAPINFO,UMAPINFO\r\n";
    dir.write("mod.txt", "MAP01,*\r\nTEXTURE1,TEXTURE1\r\n" + lumps);
    ASSERT_EQ(run_wadput(dir.path(), {"-n", "mod.txt", "mod.wad"}).status, 0);
    const auto [status, said] = engine_run(dir, iwad, "mod.wad");
    EXPECT_EQ(status, 0) << said;
    EXPECT_NE(said.find("Timed 35 gametics"), std::string::npos) << said;
    EXPECT_EQ(said.find("R_InitTextures"), std::string::npos) << said;
    EXPECT_EQ(said.find("not found"), std::string::npos) << said;

    // The controls: the same PWAD with the IWAD's TEXTURE1, which lacks the
    // texture, and without the new texture's patch, are refused.
    ASSERT_EQ(run_wadout(dir.path(), {iwad, "TEXTURE1:IWADTEX"}).status, 0);
    dir.write("control.txt", "MAP01,*\r\nTEXTURE1,IWADTEX\r\n" + lumps);
    ASSERT_EQ(run_wadput(dir.path(), {"-n", "control.txt", "control.wad"}).status, 0);
    const auto [refused, why] = engine_run(dir, iwad, "control.wad");
    EXPECT_NE(refused, 0) << why;
    EXPECT_NE(why.find("R_TextureNumForName: NEWWALL not found"), std::string::npos) << why;

    dir.write("nopatch.txt", "MAP01,*\r\nTEXTURE1,TEXTURE1\r\nPNAMES,PNAMES\r\nUMAPINFO,UMAPINFO\r\n");
    ASSERT_EQ(run_wadput(dir.path(), {"-n", "nopatch.txt", "nopatch.wad"}).status, 0);
    const auto [no_patch, missing] = engine_run(dir, iwad, "nopatch.wad");
    EXPECT_NE(no_patch, 0) << missing;
    EXPECT_NE(missing.find("R_InitTextures: Missing patch"), std::string::npos) << missing;
    EXPECT_NE(missing.find("in texture NEWWALL"), std::string::npos) << missing;
}

}  // namespace
