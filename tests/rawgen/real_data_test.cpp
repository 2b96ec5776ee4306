// The way back after the way out, on the freedoom IWADs: wadout exports every
// map, flat, sprite, patch, sound and music entry, rawgen converts the files,
// and each raw entry file is checked against the entry with the tests' own
// reading of the archive and their own picture decoder. Music in MIDI form
// (all of the freedoom IWADs' and freedm's) takes the road as .MID, byte for
// byte, unpadded.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <tuple>

#include "tests/support/doom_picture.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"
#include "tests/support/wad_reader.h"


namespace {

// The kind steers a whole run: which records are picked, what wadout is asked to export, and how
// each .DRI is compared. A new kind needs a case in every switch below.
enum class Kind { Maps, Flats, Sprites, Patches, Sounds, Music };

// The names also end up in the test names, where GoogleTest takes only letters, digits and
// underscores, so they must stay plain and distinct.
const char* kind_name(Kind kind) {
    switch (kind) {
        case Kind::Maps: return "Maps";
        case Kind::Flats: return "Flats";
        case Kind::Sprites: return "Sprites";
        case Kind::Patches: return "Patches";
        case Kind::Sounds: return "Sounds";
        case Kind::Music: return "Music";
    }
    return "";
}

// The order is that of the raw map file's directory: section i has its position at byte 4i and its
// length at 40 + 4i. Reordering the names would make check_map read the wrong slots.
const std::array<std::string, 10> kMapSections = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                                  "SSECTORS", "NODES",   "SECTORS",  "REJECT",   "BLOCKMAP"};

// Returns -1 for a name that is no map section, which check_map takes as the end of the map.
int map_slot(const std::string& name) {
    for (std::size_t i = 0; i < kMapSections.size(); ++i)
        if (kMapSections[i] == name) return static_cast<int>(i);
    return -1;
}

// Zero bytes up to the next multiple of 4: 5 bytes become 8, while 8 or 0 stay as they are.
std::string padded(std::string data) {
    data.resize((data.size() + 3) / 4 * 4, '\0');
    return data;
}

// Entries shorter than 4 bytes simply compare unequal, so empty data is no special case.
bool is_midi(const std::string& data) { return data.compare(0, 4, "MThd") == 0; }

// Tells which sprite and patch entries can be compared as pictures. The size check comes first
// because the width and height are read from the first 4 bytes.
bool passes_picture_test(const std::string& data) {
    if (data.size() < 4) return false;
    const int width = s16le_at(data, 0), height = s16le_at(data, 2);
    return width >= 1 && width <= 320 && height >= 1 && height <= 200;
}

// Record indices of one kind, by the tests' own reading of sections and maps.
std::vector<std::size_t> records_of(const ReadWad& wad, Kind kind) {
    std::vector<std::size_t> found;
    // The flags are independent, so sections may overlap. Flats win then: sprites and patches are
    // taken only while no flat section is open, and no entry counts as both.
    bool sprites = false, patches = false, flats = false;
    for (std::size_t i = 0; i < wad.records.size(); ++i) {
        const ReadRecord& r = wad.records[i];
        const std::string& n = r.name;
        // The start and end markers only switch a flag and are never entries themselves. Other
        // empty records inside a section fall out by the size test.
        if (n == "S_START" || n == "S_END") { sprites = n == "S_START"; continue; }
        if (n == "P_START" || n == "P_END") { patches = n == "P_START"; continue; }
        if (n == "F_START" || n == "F_END") { flats = n == "F_START"; continue; }
        const bool outside = !sprites && !patches && !flats;
        bool take = false;
        switch (kind) {
            case Kind::Maps:
                // A map is recognised by its shape, not its name: an empty record with THINGS
                // directly after it. The bound is tested before the next record is read.
                take = r.size == 0 && i + 1 < wad.records.size() && wad.records[i + 1].name == "THINGS";
                break;
            case Kind::Flats: take = flats && r.size > 0; break;
            case Kind::Sprites: take = sprites && !flats && r.size > 0; break;
            case Kind::Patches: take = patches && !flats && r.size > 0; break;
            // Sounds and music are known by prefix alone, so they count only outside the three
            // sections, where a sprite or patch could bear the same letters.
            case Kind::Sounds: take = outside && n.rfind("DS", 0) == 0 && passes_sound_test(wad.data(r)); break;
            case Kind::Music: take = outside && n.rfind("D_", 0) == 0 && r.size > 0; break;
        }
        if (take) found.push_back(i);
    }
    return found;
}

// The entries whose files remain after the export: of the entries that
// share a file name, a later one of the same name replaces the earlier one's
// file; one of another name is refused (counted in `refused`), the first
// one's file stays.
std::vector<std::size_t> kept_per_file_name(const ReadWad& wad, const std::vector<std::size_t>& records,
                                            std::size_t& refused) {
    // Maps a file name to the record that owns it so far. With entries X, Y, X that all share one
    // file name, Y is refused and the second X takes over from the first.
    std::map<std::string, std::size_t> kept_at;
    refused = 0;
    for (std::size_t i : records) {
        const auto [at, added] = kept_at.try_emplace(file_base(wad.records[i].name), i);
        if (added) continue;
        if (wad.records[at->second].name == wad.records[i].name) at->second = i;
        else ++refused;
    }
    std::vector<std::size_t> kept;
    // A second pass, because the owner is settled only after the last record; it also keeps the
    // archive's order.
    for (std::size_t i : records)
        if (kept_at[file_base(wad.records[i].name)] == i) kept.push_back(i);
    return kept;
}

void export_kind(const ScratchDir& dir, const std::string& wad_path, const ReadWad& wad, Kind kind,
                 const std::vector<std::size_t>& records, std::size_t refused) {
    RunResult result;
    switch (kind) {
        case Kind::Maps: {
            // Maps are asked for by name through a list file, the other kinds by a prefix
            // argument.
            std::string list;
            for (std::size_t i : records) list += wad.records[i].name + "\r\n";
            dir.write("maps.txt", list);
            result = run_wadout(dir.path(), {wad_path, "@maps.txt"});
            break;
        }
        case Kind::Flats: result = run_wadout(dir.path(), {"-m", "-c", wad_path, "F_"}); break;
        case Kind::Sprites: result = run_wadout(dir.path(), {"-m", "-c", wad_path, "S_"}); break;
        case Kind::Patches: result = run_wadout(dir.path(), {"-m", "-c", wad_path, "P_"}); break;
        case Kind::Sounds: result = run_wadout(dir.path(), {"-m", "-c", wad_path, "DS"}); break;
        case Kind::Music: result = run_wadout(dir.path(), {"-m", "-c", wad_path, "D_"}); break;
    }
    // Each refused entry is named on a line of its own.
    std::size_t refusals = 0;
    // Stepping one past each hit keeps find from returning the same place again.
    for (std::size_t at = 0; (at = result.out.find(" not written: ", at)) != std::string::npos; ++at) ++refusals;
    EXPECT_EQ(refusals, refused);
    // One refusal is enough for status 1. A failed ASSERT leaves only this function, so the caller
    // has to check for it.
    ASSERT_EQ(result.status, refused == 0 ? 0 : 1) << result.out.substr(0, 2000);
}

void check_map(const ReadWad& wad, std::size_t marker, const std::string& dri) {
    const std::string& name = wad.records[marker].name;
    // The directory is ten positions and ten lengths of 4 bytes each. Anything shorter would put
    // the reads below past the end.
    ASSERT_GE(dri.size(), 80u) << name;
    std::array<bool, 10> present{};
    // Walks from the record after the marker to the first name that is no map section, so a map
    // may have fewer than ten.
    for (std::size_t i = marker + 1; i < wad.records.size(); ++i) {
        const int slot = map_slot(wad.records[i].name);
        if (slot < 0) break;
        present[slot] = true;
        // For SIDEDEFS, slot 2, the position is at byte 8 and the length at byte 48.
        const unsigned position = u32le_at(dri, 4 * slot), length = u32le_at(dri, 40 + 4 * slot);
        // Widened before adding so that two large 32-bit values can't wrap to a small sum where
        // size_t is 64 bits. The ASSERT also keeps substr within the data.
        ASSERT_LE(std::size_t(position) + length, dri.size()) << name << " " << kMapSections[slot];
        EXPECT_EQ(dri.substr(position, length), wad.data(wad.records[i])) << name << " " << kMapSections[slot];
    }
    for (int slot = 0; slot < 10; ++slot) {
        // A section the map lacks must have length 0; its position is not looked at.
        if (!present[slot]) {
            EXPECT_EQ(u32le_at(dri, 40 + 4 * slot), 0u) << name << " " << kMapSections[slot];
        }
    }
}

// Same size, offsets and pixels; an opaque pixel of index 247 comes back
// transparent (the format's known loss), counted in `lost`.
void check_picture(const std::string& name, const std::string& entry, const std::string& dri, long& lost) {
    const auto original = decode_doom_picture(entry);
    const auto back = decode_doom_picture(dri);
    ASSERT_TRUE(original && back) << name;
    EXPECT_EQ(dri.size() % 4, 0u) << name;
    // Equal dimensions are a precondition of the loop below, which uses one index for both pixel
    // lists.
    ASSERT_EQ(std::tie(original->width, original->height, original->left, original->top),
              std::tie(back->width, back->height, back->left, back->top))
        << name;
    long wrong = 0;
    std::size_t first_wrong = 0;
    for (std::size_t p = 0; p < original->pixels.size(); ++p) {
        const int was = original->pixels[p];
        if (was == 247) ++lost;
        // The count goes up only on a mismatch, since && skips the right side otherwise, and the
        // first one is remembered. A damaged picture thus gives one message, not one per pixel.
        if (back->pixels[p] != (was == 247 ? -1 : was) && wrong++ == 0) first_wrong = p;
    }
    EXPECT_EQ(wrong, 0) << name << ", first at pixel " << first_wrong;
}

class RawgenRealData : public ::testing::TestWithParam<std::tuple<const char*, Kind>> {};

TEST_P(RawgenRealData, WayBackAfterTheWayOut) {
    const auto [wad_name, kind] = GetParam();
    REQUIRE_FREEDOOM(wad_path, wad_name);
    const ReadWad wad = read_wad_file(wad_path);
    const std::vector<std::size_t> records = records_of(wad, kind);
    // With no records every loop below would be empty and the comparison would prove nothing.
    ASSERT_FALSE(records.empty());

    ScratchDir dir;
    // The palette has to be in the directory before either program runs there.
    for (const ReadRecord& r : wad.records)
        if (r.name == "PLAYPAL") dir.write("wadout.pal", wad.data(r));
    std::size_t refused = 0;
    const std::vector<std::size_t> kept = kept_per_file_name(wad, records, refused);
    export_kind(dir, wad_path, wad, kind, records, refused);
    // A fatal failure inside export_kind returns only from that function; without this line the
    // conversion would run on a failed export.
    if (HasFatalFailure()) return;
    const RunResult converted = run_rawgen(dir.path());
    ASSERT_EQ(converted.status, 0) << converted.out.substr(0, 4000);

    long checked = 0, lost = 0, skipped = 0;
    for (std::size_t i : kept) {
        const ReadRecord& r = wad.records[i];
        const std::string entry = wad.data(r);
        const std::string dri_name = file_base(r.name) + ".DRI";
        switch (kind) {
            case Kind::Maps:
                check_map(wad, i, dir.read(r.name + ".DRI"));
                break;
            case Kind::Flats:
                // The continue goes on with the outer loop, so a skipped entry is not counted as
                // checked.
                if (r.size != 4096) { ++skipped; continue; }  // read as 4096 bytes whatever its size
                EXPECT_EQ(dir.read(dri_name), entry) << r.name;
                break;
            case Kind::Sprites:
            case Kind::Patches:
                if (!passes_picture_test(entry)) { ++skipped; continue; }  // exported raw
                check_picture(r.name, entry, dir.read(dri_name), lost);
                break;
            case Kind::Sounds:
                EXPECT_EQ(dir.read(dri_name), padded(entry)) << r.name;
                break;
            case Kind::Music:
                // For MIDI both files must equal the entry: the exported .MID, still there after
                // the conversion, and the .DRI without padding. Other music is padded to a
                // multiple of 4 like the sounds.
                if (is_midi(entry)) {
                    EXPECT_EQ(dir.read(file_base(r.name) + ".MID"), entry) << r.name;
                    EXPECT_EQ(dir.read(dri_name), entry) << r.name;
                } else {
                    EXPECT_EQ(dir.read(dri_name), padded(entry)) << r.name;
                }
                break;
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
    // Bounds the skipping so that it can't hollow out the test: 95 checked entries allow 95 / 10 +
    // 1 = 10 skipped ones.
    EXPECT_LE(skipped, checked / 10 + 1);
    std::printf("%s %s: %ld checked, %ld skipped", wad_name, kind_name(kind), checked, skipped);
    if (kind == Kind::Sprites || kind == Kind::Patches)
        std::printf(", %ld opaque pixels of index 247 came back transparent", lost);
    std::printf("\n");
}

// Two archives times six kinds give twelve tests.
INSTANTIATE_TEST_SUITE_P(
    Freedoom, RawgenRealData,
    ::testing::Combine(::testing::Values("freedoom1.wad", "freedoom2.wad"),
                       ::testing::Values(Kind::Maps, Kind::Flats, Kind::Sprites, Kind::Patches, Kind::Sounds,
                                         Kind::Music)),
    [](const auto& info) {
        // Character 8 of the file name is the digit after "freedoom", which gives names such as
        // Freedoom1Maps. An archive named otherwise would need another rule, as test names must be
        // unique.
        return std::string(std::get<0>(info.param)[8] == '1' ? "Freedoom1" : "Freedoom2") +
               kind_name(std::get<1>(info.param));
    });

// Only the music of this archive is run, in a suite of its own, which yields the single test name
// FreedmMusic.
INSTANTIATE_TEST_SUITE_P(Freedm, RawgenRealData,
                         ::testing::Combine(::testing::Values("freedm.wad"), ::testing::Values(Kind::Music)),
                         [](const auto& info) { return std::string("Freedm") + kind_name(std::get<1>(info.param)); });

}  // namespace
