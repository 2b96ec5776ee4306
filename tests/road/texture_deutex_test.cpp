// Texture text between the project and Debian's DeuTex: `deutex -build` with
// the texture text wadout writes (";@" comments and all) builds the textures
// of the archive (as DeuTex extracts them again), and the texture1.txt DeuTex extracts goes
// through rawgen to the same textures, with PNAMES.TXT and without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <tuple>

#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"
#include "tests/support/tools.h"
#include "tests/support/wad_reader.h"

namespace {

namespace fs = std::filesystem;

const char* const kDeutex = "/usr/games/deutex";

using PatchUse = std::tuple<std::string, int, int>;  // patch name, x, y
// Patches are held by name, not by PNAMES index, so two archives that number their patches
// differently still compare equal. Patch order counts, as the vectors are compared element by
// element; masked and stepdir are not read at all.
struct Definition {
    int width, height;
    std::vector<PatchUse> patches;
    bool operator==(const Definition&) const = default;
};

// A name of fewer than 8 characters ends at its first NUL; a full 8-character name has none, so
// find gives npos and substr keeps all of it.
std::string field_name(const std::string& bytes, std::size_t at) {
    std::string name = bytes.substr(at, 8);
    return name.substr(0, name.find('\0'));
}

// The tests' own reading of a TEXTUREn entry and its PNAMES: each texture by
// name, its patches by name.
std::map<std::string, Definition> definitions(const std::string& textures, const std::string& pnames) {
    std::vector<std::string> names;
    for (std::uint32_t k = 0; k < u32le_at(pnames, 0); ++k) names.push_back(field_name(pnames, 4 + 8 * k));
    std::map<std::string, Definition> out;
    for (std::uint32_t t = 0; t < u32le_at(textures, 0); ++t) {
        // The table after the count holds each texture's offset from the start of the entry, so
        // the third one (t = 2) is looked up at byte 12.
        const std::size_t at = u32le_at(textures, 4 + 4 * t);
        Definition d{static_cast<int>(u16le_at(textures, at + 12)), static_cast<int>(u16le_at(textures, at + 14)), {}};
        for (unsigned p = 0; p < u16le_at(textures, at + 20); ++p) {
            // Patch records of 10 bytes follow the 22-byte texture header: the second patch of a
            // texture at 100 starts at 132.
            const std::size_t q = at + 22 + 10 * p;
            // The offsets are signed, as a patch may start left of or above its texture: 0xFFF0 is
            // -16. An index past the end of PNAMES makes at() throw, which fails the test.
            d.patches.emplace_back(names.at(u16le_at(textures, q + 4)), s16le_at(textures, q),
                                   s16le_at(textures, q + 2));
        }
        // A repeated texture name overwrites the earlier one, so the map keeps the last definition
        // and its size counts distinct names.
        out[field_name(textures, at)] = d;
    }
    return out;
}

std::string entry_of(const ReadWad& wad, const std::string& name) {
    for (const auto& r : wad.records)
        if (r.name == name) return wad.data(r);
    return {};
}

// DeuTex's texture1.txt of the archive, extracted into `into`.
std::string deutex_texture_text(const ScratchDir& dir, const std::string& wad, const std::string& into) {
    fs::create_directory(dir / into);
    // All paths are relative to the scratch directory, and "iwad" is the one SetUp makes, so this
    // works only after SetUp has run.
    const auto run = run_in(dir.path(), kDeutex, {"-doom2", "iwad", "-dir", into, "-textures", "-xtract", wad});
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return read_file(dir / (into + "/textures/texture1.txt"));
}

class DeutexRoadTextures : public ::testing::Test {
protected:
    void SetUp() override {
        iwad_ = freedoom_path("freedoom2.wad");
        if (iwad_.empty()) {
            // On CI a missing tool or archive is a failure, so that a skip can't pass unnoticed
            // there; either way the test body doesn't run.
            if (std::getenv("CI")) FAIL() << "freedoom2.wad is missing on CI";
            GTEST_SKIP() << "freedoom2.wad is not installed (Debian package freedoom)";
        }
        if (!command_works(std::string("test -x ") + kDeutex)) {
            if (std::getenv("CI")) FAIL() << "DeuTex is missing on CI";
            GTEST_SKIP() << "DeuTex is not installed (Debian package deutex)";
        }
        fs::create_directory(dir_ / "iwad");
        // The link gives freedoom2.wad the file name doom2.wad, under which the -doom2 runs use
        // it.
        fs::create_symlink(iwad_, dir_ / "iwad/doom2.wad");
    }
    std::string iwad_;
    ScratchDir dir_;
};

TEST_F(DeutexRoadTextures, OurTextureTextBuildsTheSameTextures) {
    fs::create_directories(dir_ / "build/textures");
    const RunResult out = run_wadout(dir_ / "build", {"-c", iwad_, "TEXTURE1"});
    ASSERT_EQ(out.status, 0) << out.out;
    // DeuTex reads past the ";@" comments that carry what its syntax drops.
    std::string text = dir_.read("build/TEXTURE1.TXT");
    // The + 2 steps over the line break before AASHITTY, so the search ends at the break that
    // closes its line.
    const std::size_t texture = text.find("\r\n", text.find("\r\nAASHITTY") + 2);
    ASSERT_NE(texture, std::string::npos);
    text.insert(texture, " ;@ masked=1 columns=7");
    // The inserted comment now starts at `texture`, so the first find gives the end of the
    // AASHITTY line and the second the end of its first patch line.
    const std::size_t patch = text.find("\r\n", text.find("\r\n", texture) + 2);
    text.insert(patch, " ;@ stepdir=1 colormap=2");
    // Shows that both comments landed on the intended lines before DeuTex is given the text.
    ASSERT_NE(text.find("AASHITTY    64    64 ;@ masked=1 columns=7\r\n"
                        "*   BODIES       0     0 ;@ stepdir=1 colormap=2\r\n"),
              std::string::npos);
    dir_.write("build/textures/texture1.txt", text);
    dir_.write("build/wadinfo.txt", "[texture1]\nTEXTURE1\n");
    // DeuTex makes PNAMES itself from the patch names of the text.
    const auto build = run_in(dir_ / "build", kDeutex, {"-doom2", "../iwad", "-build", "wadinfo.txt", "../mod.wad"});
    ASSERT_EQ(build.status, 0) << build.out << build.err;
    const std::string again = deutex_texture_text(dir_, "mod.wad", "again");
    // Guards the next comparison: two empty or stunted extractions would be equal too.
    EXPECT_GT(again.size(), 10000u);
    EXPECT_EQ(again, deutex_texture_text(dir_, "iwad/doom2.wad", "original"));
    const ReadWad mod = read_wad_file(dir_ / "mod.wad"), original = read_wad_file(iwad_);
    EXPECT_EQ(definitions(entry_of(mod, "TEXTURE1"), entry_of(mod, "PNAMES")),
              definitions(entry_of(original, "TEXTURE1"), entry_of(original, "PNAMES")));
}

TEST_F(DeutexRoadTextures, DeutexsTextureTextThroughRawgenGivesTheSameTextures) {
    const std::string text = deutex_texture_text(dir_, "iwad/doom2.wad", "x");
    const ReadWad original = read_wad_file(iwad_);
    const auto expected = definitions(entry_of(original, "TEXTURE1"), entry_of(original, "PNAMES"));
    ASSERT_GT(expected.size(), 800u);
    for (const bool with_pnames : {true, false}) {
        const std::string road = with_pnames ? "with" : "without";
        fs::create_directory(dir_ / road);
        dir_.write(road + "/TEXTURE1.TXT", text);
        if (with_pnames) {
            ASSERT_EQ(run_wadout(dir_ / road, {"-c", iwad_, "PNAMES"}).status, 0);
        }
        const RunResult back = run_rawgen(dir_ / road);
        ASSERT_EQ(back.status, 0) << back.out;
        // With PNAMES.TXT there, no name may be added. Without it, both searches must stop at the
        // same place, so the first "Added to" has to be the one for PNAMES.TXT.
        EXPECT_EQ(back.out.find("Added to"), with_pnames ? std::string::npos : back.out.find("Added to PNAMES.TXT: "))
            << back.out;
        const std::string pnames = dir_.read(road + "/PNAMES.DRI");
        // Only the exported PNAMES.TXT fixes the order of the names; without it the entry may
        // differ in bytes, and the textures are compared by patch name alone.
        if (with_pnames) {
            EXPECT_EQ(pnames, entry_of(original, "PNAMES"));
        }
        EXPECT_EQ(definitions(dir_.read(road + "/TEXTURE1.DRI"), pnames), expected) << road;
    }
}

}  // namespace
