// PNG between wadtools and another WAD tool, DeuTex. Its -png -extract writes
// freedoom2's sprites and patches as indexed PNG with their offsets in a grAb
// chunk and no picture header file, and its flats without one: rawgen turns
// each into the entry's pixels and offsets (a picture beyond 320 x 200 is
// refused by name, as any is); its graphics at offsets 0, 0 have no grAb
// chunk and come back as pictures at 0, 0. The other way, DeuTex -pngoffsets builds the
// sprites that wadout -c -p wrote, taking the offsets from their grAb chunks.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "tests/support/doom_picture.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"
#include "tests/support/tools.h"
#include "tests/support/wad_reader.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDeutex = "/usr/games/deutex";

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

struct Folder {
    const char* name;
    const char* start;
    const char* end;
    bool flats;
};

TEST(Freedoom2PngFromDeutex, SpritesPatchesAndFlatsComeBackAsTheirEntries) {
    REQUIRE_FREEDOOM(path, "freedoom2.wad");
    REQUIRE_TOOL(std::string("test -x ") + kDeutex, "DeuTex", "deutex");
    const ReadWad wad = read_wad_file(path);
    std::string playpal;
    for (const auto& record : wad.records)
        if (record.name == "PLAYPAL") playpal = wad.data(record);

    ScratchDir dir;
    fs::create_symlink(path, dir / "doom2.wad");
    const auto extracted = run_in(dir.path(), kDeutex, {"-png", "-sprites", "-patches", "-flats", "-extract"});
    ASSERT_EQ(extracted.status, 0) << extracted.out.substr(0, 2000) << extracted.err.substr(0, 2000);

    int checked = 0;
    for (const Folder& folder : {Folder{"sprites", "S_START", "S_END", false}, Folder{"patches", "P_START", "P_END", false},
                                 Folder{"flats", "F_START", "F_END", true}}) {
        SCOPED_TRACE(folder.name);
        // The section's entries by name; a name held twice is not checked.
        std::map<std::string, ReadRecord> entries;
        std::set<std::string> twice;
        bool inside = false;
        for (const auto& record : wad.records) {
            if (record.name == folder.start) inside = true;
            else if (record.name == folder.end) inside = false;
            else if (inside && record.size > 0 && !entries.emplace(record.name, record).second) twice.insert(record.name);
        }
        const std::string work = dir / folder.name;
        write_file(work + "/wadout.pal", playpal);
        const auto converted = run_rawgen(work);

        // Every line says what became of one PNG.
        std::istringstream lines(converted.out);
        std::string line;
        bool refused_any = false;
        while (std::getline(lines, line)) {
            if (line.rfind("Converting ", 0) != 0) continue;
            const std::string file = line.substr(11, line.find("... ") - 11);
            const std::string base = file.substr(0, file.find('.'));
            const std::string name = upper(base);
            const auto entry = entries.find(name);
            if (entry == entries.end() || twice.count(name)) continue;
            const std::string data = wad.data(entry->second);
            const std::string result = line.substr(line.find("... ") + 4);
            if (folder.flats) {
                EXPECT_EQ(result, "Wrote 4096 bytes.") << file;
                EXPECT_EQ(read_file(work + "/" + base + ".DRI"), data.substr(0, 4096)) << file;
                ++checked;
                continue;
            }
            const auto picture = decode_doom_picture(data);
            ASSERT_TRUE(picture) << file;
            if (picture->width > 320 || picture->height > 200) {
                refused_any = true;
                EXPECT_EQ(result, "Can't convert PNG file. (" + std::to_string(picture->width) + " x " +
                                      std::to_string(picture->height) + " pixels, more than 320 x 200)")
                    << file;
                continue;
            }
            ASSERT_EQ(result.rfind("Wrote ", 0), 0u) << file << ": " << result;
            const auto back = decode_doom_picture(read_file(work + "/" + base + ".DRI"));
            ASSERT_TRUE(back) << file;
            EXPECT_EQ(std::tie(back->width, back->height, back->left, back->top),
                      std::tie(picture->width, picture->height, picture->left, picture->top))
                << file;
            // An opaque pixel of index 247 comes back transparent, as on wadout's road.
            std::vector<int> want = picture->pixels;
            for (int& value : want)
                if (value == 247) value = -1;
            EXPECT_EQ(back->pixels, want) << file;
            ++checked;
        }
        EXPECT_EQ(converted.status, refused_any ? 1 : 0) << converted.out.substr(0, 2000);
    }
    EXPECT_GT(checked, 2000);
}

// DeuTex leaves the grAb chunk out of a graphic whose offsets are 0, 0 (most
// of freedoom2's menus, status bar and screens): rawgen takes such a PNG that
// is not 64 x 64 as a picture at offsets 0, 0 and says so on its line.
TEST(Freedoom2PngFromDeutex, GraphicsWithoutGrabChunksArePicturesAtOffsetsZero) {
    REQUIRE_FREEDOOM(path, "freedoom2.wad");
    REQUIRE_TOOL(std::string("test -x ") + kDeutex, "DeuTex", "deutex");
    const ReadWad wad = read_wad_file(path);
    std::map<std::string, std::string> entries;
    for (const auto& record : wad.records) entries.emplace(record.name, wad.data(record));
    ScratchDir dir;
    fs::create_symlink(path, dir / "doom2.wad");
    const auto extracted = run_in(dir.path(), kDeutex, {"-png", "-graphics", "-extract"});
    ASSERT_EQ(extracted.status, 0) << extracted.out.substr(0, 2000) << extracted.err.substr(0, 2000);
    const std::string work = dir / "graphics";
    write_file(work + "/wadout.pal", entries["PLAYPAL"]);
    const auto converted = run_rawgen(work);
    EXPECT_EQ(converted.status, 0) << converted.out.substr(0, 2000);

    const std::string note = "No picture header file and no grAb chunk: a picture at offsets 0, 0. ";
    std::istringstream lines(converted.out);
    std::string line;
    int at_origin = 0, checked = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("Converting ", 0) != 0) continue;
        const std::string file = line.substr(11, line.find("... ") - 11);
        const std::string base = file.substr(0, file.find('.'));
        const std::string result = line.substr(line.find("... ") + 4);
        const auto picture = decode_doom_picture(entries[upper(base)]);
        ASSERT_TRUE(picture) << file;
        const auto back = decode_doom_picture(read_file(work + "/" + base + ".DRI"));
        ASSERT_TRUE(back) << file << ": " << result;
        // DeuTex leaves out a few small offsets too (AMMNUM0's -1, 0): its
        // wadinfo.txt keeps them, the PNG does not.
        const bool without_grab = result.rfind(note, 0) == 0;
        at_origin += without_grab && picture->left == 0 && picture->top == 0;
        EXPECT_EQ(std::tie(back->width, back->height, back->left, back->top),
                  std::make_tuple(picture->width, picture->height, without_grab ? 0 : picture->left,
                                  without_grab ? 0 : picture->top))
            << file;
        std::vector<int> want = picture->pixels;
        for (int& value : want)
            if (value == 247) value = -1;
        EXPECT_EQ(back->pixels, want) << file;
        ++checked;
    }
    EXPECT_GT(at_origin, 200);
    EXPECT_GT(checked, 300);
}

TEST(Freedoom2PngFromDeutex, DeutexBuildsOurSpritesWithTheOffsetsOfTheirGrabChunks) {
    REQUIRE_FREEDOOM(path, "freedoom2.wad");
    REQUIRE_TOOL(std::string("test -x ") + kDeutex, "DeuTex", "deutex");
    const ReadWad wad = read_wad_file(path);
    std::map<std::string, std::string> sprites;
    std::set<std::string> twice;
    bool inside = false;
    for (const auto& record : wad.records) {
        if (record.name == "S_START") inside = true;
        else if (record.name == "S_END") inside = false;
        else if (inside && record.size > 0 && !sprites.emplace(record.name, wad.data(record)).second)
            twice.insert(record.name);
    }

    ScratchDir dir;
    fs::create_symlink(path, dir / "doom2.wad");
    fs::create_directory(dir / "png");
    fs::create_directory(dir / "sprites");
    for (const auto& record : wad.records)
        if (record.name == "PLAYPAL") write_file(dir / "png/wadout.pal", wad.data(record));
    const auto exported = run_wadout(dir / "png", {"-q", "-m", "-c", "-p", path, "S_"});
    // Entries whose names give one file name (VILE[1, VILE\1) are refused by
    // name, which makes the status 1; the others are written.
    ASSERT_LE(exported.status, 1) << exported.out.substr(0, 2000);

    // DeuTex's own layout: the PNGs under lower-case names, and a wadinfo.txt
    // whose offsets (0 0) the grAb chunks override. Names with characters a
    // file name cannot hold are left out.
    std::string wadinfo = "[sprites]\n";
    std::vector<std::string> names;
    for (const auto& [name, data] : sprites) {
        if (twice.count(name) || name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos)
            continue;
        const auto picture = decode_doom_picture(data);
        if (!picture || picture->width > 320 || picture->height > 200) continue;
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        fs::copy_file(dir / ("png/" + name + ".PNG"), dir / ("sprites/" + lower + ".png"));
        wadinfo += name + "\t0\t0\n";
        names.push_back(name);
    }
    ASSERT_GT(names.size(), 1000u);
    write_file(dir / "wadinfo.txt", wadinfo);
    const auto built = run_in(dir.path(), kDeutex, {"-pngoffsets", "-build", "wadinfo.txt", "out.wad"});
    ASSERT_EQ(built.status, 0) << built.out.substr(0, 2000) << built.err.substr(0, 2000);

    const ReadWad out = read_wad_file(dir / "out.wad");
    std::map<std::string, std::string> built_sprites;
    for (const auto& record : out.records) built_sprites[record.name] = out.data(record);
    for (const std::string& name : names) {
        const auto original = decode_doom_picture(sprites[name]);
        ASSERT_TRUE(built_sprites.count(name)) << name;
        const auto back = decode_doom_picture(built_sprites[name]);
        ASSERT_TRUE(back) << name;
        EXPECT_EQ(std::tie(back->width, back->height, back->left, back->top),
                  std::tie(original->width, original->height, original->left, original->top))
            << name;
        std::vector<int> want = original->pixels;
        for (int& value : want)
            if (value == 247) value = -1;
        EXPECT_EQ(back->pixels, want) << name;
    }
}

}  // namespace
