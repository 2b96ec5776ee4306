// The whole road as a modder walks it, on the freedoom IWADs: export every
// map, picture, flat, sound and music entry, convert the files back with
// rawgen, and write new archives with wadput; then check every entry with the
// tests' own reader and decoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "tests/support/doom_picture.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"
#include "tests/support/wad_reader.h"


namespace fs = std::filesystem;

namespace {

// The kind chooses the export folder of a record and, in walk_road, the rule its data is compared
// by. Records left at Other are never replaced, so they must come through byte for byte.
enum class Kind { Other, Sprite, Patch, Flat, Sound, Music, MapMarker };

const char* folder_of(Kind kind) {
    switch (kind) {
        case Kind::Sprite: return "sprites";
        case Kind::Patch: return "patches";
        case Kind::Flat: return "flats";
        case Kind::Sound: return "sounds";
        case Kind::Music: return "music";
        case Kind::MapMarker: return "maps";
        default: return "";
    }
}

// The kind of every record, by the tests' own reading of sections and maps.
std::vector<Kind> classify(const ReadWad& wad) {
    // Records that pass no test below keep Other, so a DS entry with an unexpected header is left
    // alone instead of failing the walk.
    std::vector<Kind> kinds(wad.records.size(), Kind::Other);
    // These flags carry the open section from one record to the next. An empty inner marker such
    // as P1_START matches none of the names below, falls to the zero-size branch and leaves them
    // as they are.
    bool sprites = false, patches = false, flats = false;
    for (std::size_t i = 0; i < wad.records.size(); ++i) {
        const auto& r = wad.records[i];
        const std::string& n = r.name;
        // The marker names are tested before the size and before the open section, so a marker is
        // never taken for a flat or a picture.
        if (n == "S_START") sprites = true;
        else if (n == "S_END") sprites = false;
        else if (n == "P_START") patches = true;
        else if (n == "P_END") patches = false;
        else if (n == "F_START") flats = true;
        else if (n == "F_END") flats = false;
        else if (r.size == 0) {
            // An empty record is a map marker only if THINGS follows directly. The bound on i + 1
            // comes first because an empty record may be the last one.
            if (i + 1 < wad.records.size() && wad.records[i + 1].name == "THINGS") kinds[i] = Kind::MapMarker;
        } else if (flats) {
            // Flats have no header to test, so every non-empty record between the markers counts,
            // whatever its length.
            kinds[i] = Kind::Flat;
        } else if (sprites || patches) {
            // Larger than 320 x 200 fails the picture test and is exported raw.
            const auto picture = decode_doom_picture(wad.data(r));
            if (picture && picture->width <= 320 && picture->height <= 200)
                kinds[i] = sprites ? Kind::Sprite : Kind::Patch;
        } else if (n.rfind("DS", 0) == 0) {
            const std::string d = wad.data(r);
            // The length is tested first so that the indexes up to 7 stay inside the data.
            if (d.size() >= 8 && d[0] == 3 && d[1] == 0 && d[6] == 0 && d[7] == 0) kinds[i] = Kind::Sound;
        } else if (n.rfind("D_", 0) == 0) {
            // The content is not looked at here; walk_road later tells MIDI files from other music
            // by their first four bytes.
            kinds[i] = Kind::Music;
        }
    }
    return kinds;
}

// Rounds the length up to a multiple of four with zero bytes: 5 gives (5 + 3) / 4 * 4 = 8, while 8
// gives 11 / 4 * 4 = 8 and stays. Empty data stays empty.
std::string zero_padded(std::string bytes) {
    bytes.resize((bytes.size() + 3) / 4 * 4, '\0');
    return bytes;
}

// One archive and the scratch folder it is worked on in. kinds runs parallel to source.records, so
// one index serves both.
struct Road {
    ScratchDir dir;
    std::string source_path;
    ReadWad source;
    std::vector<Kind> kinds;

    // Members are initialised in the order they are declared, not in the order of this list.
    // source must stay declared before kinds, because classify reads it.
    explicit Road(const std::string& path) : source_path(path), source(read_wad_file(path)), kinds(classify(source)) {}

    std::string folder(Kind kind) const { return dir / folder_of(kind); }

    // The ASSERT macros return from this function only, so a caller has to test HasFatalFailure
    // before it uses the exported files.
    void export_all() {
        // The palette goes first, since its PLAYPAL.DRI is copied as wadout.pal into each kind's
        // folder before that folder's export runs.
        auto palette = run_wadout(dir.path(), {source_path, "PLAYPAL"});
        ASSERT_EQ(palette.status, 0) << palette.out;
        std::string maps;
        // One marker name a line, in archive order. The maps run reads this list through its
        // @maps.txt argument.
        for (std::size_t i = 0; i < kinds.size(); ++i)
            if (kinds[i] == Kind::MapMarker) maps += source.records[i].name + "\r\n";
        const std::vector<std::pair<Kind, std::vector<std::string>>> runs = {
            {Kind::Sprite, {"-m", "-c", source_path, "S_"}}, {Kind::Patch, {"-m", "-c", source_path, "P_"}},
            {Kind::Flat, {"-m", "-c", source_path, "F_"}},   {Kind::Sound, {"-m", "-c", source_path, "DS"}},
            {Kind::Music, {"-m", "-c", source_path, "D_"}},  {Kind::MapMarker, {source_path, "@maps.txt"}}};
        for (const auto& [kind, args] : runs) {
            fs::create_directory(folder(kind));
            fs::copy_file(dir / "PLAYPAL.DRI", folder(kind) + "/wadout.pal");
            write_file(folder(kind) + "/maps.txt", maps);
            const auto run = run_wadout(folder(kind), args);
            // Entries whose file another entry of another name wrote first
            // (VILE[1, VILE\1, VILE]1) are refused by name; nothing else.
            std::size_t refused = 0;
            std::istringstream lines(run.out);
            for (std::string line; std::getline(lines, line);) {
                const auto at = line.find(" not written: ");
                if (!line.starts_with("Entry ") || at == std::string::npos) continue;
                ++refused;
                // "Entry " is 6 characters long. In "Entry VILE[1 not written: " the text found
                // starts at 12, so substr(6, 6) gives VILE[1, and its file name must be among the
                // shared ones.
                EXPECT_GT(shared_file_names().count(file_base(line.substr(6, at - 6))), 0u) << line;
            }
            // The status must agree with the text: 1 when at least one entry was refused, 0 when
            // none was.
            ASSERT_EQ(run.status, refused == 0 ? 0 : 1) << folder_of(kind) << "\n" << run.out.substr(0, 2000);
            // Converts the exported files in the same folder, answering with the default "Y\n".
            // walk_road takes the .DRI files from there.
            const auto back = run_rawgen(folder(kind));
            // Shows the last 3000 characters only. The size is compared first because the
            // subtraction is unsigned: 500 - 3000 would wrap to a huge offset and make substr
            // throw.
            ASSERT_EQ(back.status, 0) << folder_of(kind) << "\n" << back.out.substr(back.out.size() > 3000 ? back.out.size() - 3000 : 0);
        }
    }

    // File names that entries of different names share.
    std::set<std::string> shared_file_names() const {
        // A set of names, so an entry that occurs twice under the same name does not make its file
        // name count as shared.
        std::map<std::string, std::set<std::string>> names_of;
        for (const auto& r : source.records) names_of[file_base(r.name)].insert(r.name);
        std::set<std::string> shared;
        for (const auto& [file, names] : names_of)
            if (names.size() > 1) shared.insert(file);
        return shared;
    }

    // Indexes of the records of one kind that a batch line can name alone:
    // their name is unique in the archive and so is their file name.
    std::vector<std::size_t> replaceable(Kind kind) const {
        // Both counts run over the whole archive and not just the wanted kind, because a record of
        // another kind with the same name or file name would also make a batch line ambiguous.
        std::map<std::string, int> names, files;
        for (const auto& r : source.records) {
            ++names[r.name];
            ++files[file_base(r.name)];
        }
        std::vector<std::size_t> result;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            const auto& n = source.records[i].name;
            if (kinds[i] == kind && names[n] == 1 && files[file_base(n)] == 1) result.push_back(i);
        }
        return result;
    }
};

void walk_road(const std::string& iwad) {
    Road road(iwad);
    // A badly read archive with few records would let the loops below pass with almost nothing
    // compared.
    ASSERT_GT(road.source.records.size(), 100u);
    road.export_all();
    // A fatal failure in export_all ended only that call; without this return the walk would go on
    // with files that may not exist.
    if (::testing::Test::HasFatalFailure()) return;

    // Replace every picture, flat, sound and music entry by its converted data.
    fs::create_directory(road.dir / "new");
    // The keys are indexes into the source archive. They also serve for the result, as replacing
    // must keep the number and order of the records.
    std::map<std::size_t, std::string> replaced;  // record index -> raw entry file
    std::vector<std::string> batches(1);
    for (Kind kind : {Kind::Sprite, Kind::Patch, Kind::Flat, Kind::Sound, Kind::Music}) {
        for (std::size_t i : road.replaceable(kind)) {
            const std::string file = file_base(road.source.records[i].name);
            const std::string from = road.folder(kind) + "/" + file + ".DRI";
            ASSERT_TRUE(file_exists(from)) << from;
            // All kinds meet in one folder here. That works because replaceable admits only file
            // names that are unique in the archive; copy_file throws when the target exists.
            fs::copy_file(from, road.dir / ("new/" + file + ".DRI"));
            replaced[i] = road.dir / ("new/" + file + ".DRI");
            // A batch file holds at most 2500 lines: 6000 entries would make files of 2500, 2500
            // and 1000. The test stands before the append, so a full batch is followed by a new
            // one only when there is another line for it.
            if (std::count(batches.back().begin(), batches.back().end(), '\n') == 2500) batches.emplace_back();
            batches.back() += file + "," + road.source.records[i].name + "\r\n";
        }
    }
    // The batches form a chain: the first reads the source archive and writes new0.wad, the second
    // reads new0.wad and writes new1.wad. The last one written therefore holds all replacements.
    std::string current = road.source_path;
    for (std::size_t b = 0; b < batches.size(); ++b) {
        write_file(road.dir / ("new/batch" + std::to_string(b) + ".txt"), batches[b]);
        const std::string next = road.dir / ("new/new" + std::to_string(b) + ".wad");
        const auto put = run_wadput(road.dir / "new", {"-r", "batch" + std::to_string(b) + ".txt", current, next});
        ASSERT_EQ(put.status, 0) << put.out.substr(0, 2000);
        current = next;
    }
    const ReadWad result = read_wad_file(current);
    EXPECT_EQ(result.identification, road.source.identification);
    // Fatal, because the loop below uses one index for both archives.
    ASSERT_EQ(result.records.size(), road.source.records.size());

    int lost_247 = 0;
    std::map<Kind, int> checked;
    for (std::size_t i = 0; i < road.source.records.size(); ++i) {
        const auto& before = road.source.records[i];
        const auto& after = result.records[i];
        ASSERT_EQ(after.name, before.name) << "record " << i;
        const std::string old_data = road.source.data(before);
        const std::string new_data = result.data(after);
        if (!replaced.count(i)) {
            EXPECT_EQ(new_data, old_data) << "unchanged entry " << before.name;
            continue;
        }
        const Kind kind = road.kinds[i];
        ++checked[kind];
        if (kind == Kind::Flat) {
            // Only the first 4096 bytes, 64 x 64 pixels, are expected back from a longer flat.
            // substr returns a shorter one whole.
            EXPECT_EQ(new_data, old_data.substr(0, 4096)) << before.name;
        } else if (kind == Kind::Music && old_data.compare(0, 4, "MThd") == 0) {
            EXPECT_EQ(new_data, old_data) << before.name;  // a MIDI file comes back as it was
        } else if (kind == Kind::Sound || kind == Kind::Music) {
            EXPECT_EQ(new_data, zero_padded(old_data)) << before.name;
        } else {
            // Pictures are compared decoded, since the same pixels can be split into posts in
            // different ways. The old one needs no test: classify gave it a picture kind only
            // after it had decoded.
            const auto old_picture = decode_doom_picture(old_data);
            const auto new_picture = decode_doom_picture(new_data);
            ASSERT_TRUE(new_picture) << before.name;
            EXPECT_EQ(new_data.size() % 4, 0u) << before.name;
            EXPECT_EQ(std::tie(new_picture->width, new_picture->height, new_picture->left, new_picture->top),
                      std::tie(old_picture->width, old_picture->height, old_picture->left, old_picture->top))
                << before.name;
            for (std::size_t p = 0; p < old_picture->pixels.size(); ++p) {
                // The allowance goes one way only: an opaque 247 may become transparent, but a
                // transparent pixel that turns opaque is a failure.
                if (old_picture->pixels[p] == 247 && new_picture->pixels[p] == -1) {
                    ++lost_247;  // opaque index 247 reads back as transparent
                    continue;
                }
                if (new_picture->pixels[p] != old_picture->pixels[p]) {
                    ADD_FAILURE() << before.name << " pixel " << p;
                    // One wrong pixel is enough; going on could report thousands for a single
                    // picture.
                    break;
                }
            }
        }
    }
    // Fails when no entry of a kind was compared, which would otherwise look like success.
    for (Kind kind : {Kind::Sprite, Kind::Patch, Kind::Flat, Kind::Sound, Kind::Music})
        EXPECT_GT(checked[kind], 0) << folder_of(kind);
    ::testing::Test::RecordProperty("opaque_247_pixels_lost", lost_247);
    std::printf("%s: %d sprites, %d patches, %d flats, %d sounds, %d music replaced; %d opaque 247 pixels lost\n",
                iwad.c_str(), checked[Kind::Sprite], checked[Kind::Patch], checked[Kind::Flat],
                checked[Kind::Sound], checked[Kind::Music], lost_247);

    // Every map, from its text through its map raw entry file into a PWAD.
    std::string map_batch;
    std::vector<std::size_t> markers;
    for (std::size_t i = 0; i < road.kinds.size(); ++i)
        if (road.kinds[i] == Kind::MapMarker) {
            markers.push_back(i);
            map_batch += road.source.records[i].name + ",*\r\n";
        }
    ASSERT_FALSE(markers.empty());
    write_file(road.folder(Kind::MapMarker) + "/pwad.txt", map_batch);
    // No source archive is named in this call, so the map data has to come from the files in the
    // folder.
    const auto put = run_wadput(road.folder(Kind::MapMarker), {"-n", "pwad.txt", "maps.wad"});
    ASSERT_EQ(put.status, 0) << put.out.substr(0, 2000);
    const ReadWad maps = read_wad_file(road.folder(Kind::MapMarker) + "/maps.wad");
    EXPECT_EQ(maps.identification, "PWAD");
    // Position in the new archive, moved on by 11 for each map: the marker and its ten entries.
    // Two maps would end at 22, and the last check of this function then rejects surplus records.
    std::size_t at = 0;
    for (std::size_t marker : markers) {
        ASSERT_LT(at, maps.records.size());
        EXPECT_EQ(maps.records[at].name, road.source.records[marker].name);
        EXPECT_EQ(maps.records[at].size, 0);
        ++at;
        std::map<std::string, std::string> original;
        for (std::size_t j = marker + 1; j < road.source.records.size(); ++j) {
            static const std::set<std::string> sections = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                                           "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP"};
            // The first name outside the ten ends the map, so the next marker stops the collection
            // too.
            if (!sections.count(road.source.records[j].name)) break;
            original[road.source.records[j].name] = road.source.data(road.source.records[j]);
        }
        for (const char* name : {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS", "NODES",
                                 "SECTORS", "REJECT", "BLOCKMAP"}) {
            // All ten in the fixed order, an entry the map lacks as an empty one.
            ASSERT_LT(at, maps.records.size());
            EXPECT_EQ(maps.records[at].name, name);
            // Indexing the map creates an empty string for a name it lacks, which is just the data
            // expected of a missing section.
            EXPECT_EQ(maps.data(maps.records[at]), original[name])
                << road.source.records[marker].name << " " << name;
            ++at;
        }
    }
    EXPECT_EQ(at, maps.records.size());
}

TEST(WholeRoad, Freedoom2) {
    REQUIRE_FREEDOOM(path, "freedoom2.wad");
    walk_road(path);
}

TEST(WholeRoad, Freedoom1) {
    REQUIRE_FREEDOOM(path, "freedoom1.wad");
    walk_road(path);
}

// One sprite edited in its PCX on the way: exactly that entry changes, to
// the pixels the user painted.
TEST(WholeRoad, EditedSpriteChangesOnlyThatEntry) {
    REQUIRE_FREEDOOM(iwad, "freedoom2.wad");
    Road road(iwad);
    const auto sprites = road.replaceable(Kind::Sprite);
    ASSERT_FALSE(sprites.empty());
    // A replaceable sprite has a unique name, so both the export by name and the batch line below
    // mean this record and no other.
    const std::size_t index = sprites.front();
    const std::string name = road.source.records[index].name;
    const std::string file = file_base(name);

    // The name after the colon sets the output file, WADOUT.DRI, which the next line renames to
    // the palette name that export_all uses too.
    ASSERT_EQ(run_wadout(road.dir.path(), {iwad, "PLAYPAL:WADOUT"}).status, 0);
    fs::rename(road.dir / "WADOUT.DRI", road.dir / "wadout.pal");
    ASSERT_EQ(run_wadout(road.dir.path(), {"-c", iwad, name}).status, 0);

    // Paint: change the value of the first run (or literal) of the top row.
    std::string pcx = road.dir.read(file + ".PCX");
    // A PCX header takes 128 bytes, so the image data starts at 128. A byte of 192 or more there
    // is a run count with its value next: 197 means five pixels of the value at 129. A smaller
    // byte is itself the pixel.
    const std::size_t value_at = static_cast<unsigned char>(pcx[128]) >= 192 ? 129 : 128;
    const unsigned char old_value = static_cast<unsigned char>(pcx[value_at]);
    // The new value must differ from the old one, stay below 192 so that it can stand as a
    // literal, and not be 247, which would read back as transparent.
    unsigned char new_value = old_value == 100 ? 101 : 100;
    pcx[value_at] = static_cast<char>(new_value);
    road.dir.write(file + ".PCX", pcx);
    // The edited file, read by the tests' own decoder, is what the new entry is measured against.
    const auto painted = decode_pcx(pcx);
    ASSERT_TRUE(painted);

    ASSERT_EQ(run_rawgen(road.dir.path()).status, 0);
    road.dir.write("batch.txt", file + "," + name + "\r\n");
    const auto put = run_wadput(road.dir.path(), {"-r", "batch.txt", iwad, "new.wad"});
    ASSERT_EQ(put.status, 0) << put.out.substr(0, 500);

    const ReadWad result = read_wad_file(road.dir / "new.wad");
    ASSERT_EQ(result.records.size(), road.source.records.size());
    for (std::size_t i = 0; i < result.records.size(); ++i) {
        if (i == index) continue;
        ASSERT_EQ(result.data(result.records[i]), road.source.data(road.source.records[i])) << i;
    }
    const auto edited = decode_doom_picture(result.data(result.records[index]));
    ASSERT_TRUE(edited);
    // The loop above showed that the other entries kept their data; this shows that the edit
    // reached the archive.
    EXPECT_NE(result.data(result.records[index]), road.source.data(road.source.records[index]));
    // The sizes are settled first, as the loops below read the edited picture at the painted one's
    // coordinates.
    ASSERT_EQ(edited->width, painted->width);
    ASSERT_EQ(edited->height, painted->height);
    for (int y = 0; y < painted->height; ++y)
        for (int x = 0; x < painted->width; ++x) {
            // Index 247 in the PCX stands for transparent, which the picture decoder reports as
            // -1. Any other value must come back unchanged.
            const int want = painted->at(x, y) == 247 ? -1 : painted->at(x, y);
            ASSERT_EQ(edited->at(x, y), want) << x << "," << y;
        }
}

}  // namespace
