// The whole road on a PWAD as DeuTex builds one, with its section markers
// SS_START/SS_END, PP_START/PP_END and FF_START/F_END: wadout exports the
// sections with -c, rawgen converts the images back, wadput puts them into a
// copy of the PWAD, and DeuTex extracts the same images from both archives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "tests/support/doom_picture.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"
#include "tests/support/tools.h"
#include "tests/support/wad_reader.h"

namespace fs = std::filesystem;

namespace {

// Runs one table of five images through every tool in turn and checks the result after each step.
// Each image is painted only in colours that occur once in the palette, so an index survives the
// trip through RGB and can be compared exactly. The steps share a scratch directory and depend on
// their order: DeuTex builds mod.wad, wadout fills road/, rawgen adds the .DRI files there, wadput
// makes new.wad from them, and DeuTex then reads both archives.
const char* const kDeutex = "/usr/games/deutex";

// One row drives the PPM that is painted, the directive line, the expected .dgh text and the path
// looked up after extraction. The offsets reach DeuTex only for sprites and patches; a flat's
// directive carries none.
struct Image {
    std::string name;
    const char* folder;  // DeuTex's folder: flats, sprites, patches
    int width;
    int height;
    int left;
    int top;
};

// The order here fixes each image's seed, 1 to 5, but not its place in the archive, where sprites
// come first and flats last. MYSPB1 has a negative left offset, so the sign is tested on the whole
// road.
const std::vector<Image>& images() {
    static const std::vector<Image> all = {
        {"MYFLAT1", "flats", 64, 64, 0, 0},    {"MYFLAT2", "flats", 64, 64, 0, 0},
        {"MYSPA1", "sprites", 17, 23, 8, 20},  {"MYSPB1", "sprites", 40, 120, -3, 115},
        {"MYWALL1", "patches", 64, 72, 0, 0},
    };
    return all;
}

// Palette indices whose colour no other index has (so that DeuTex maps the
// colour back to that index), leaving out 247 and DeuTex's transparent colour
// 0,47,47.
std::vector<int> unique_colours(const std::string& palette) {
    std::map<std::string, int> count;
    // Needs a palette of at least 768 bytes, three per index, which the test asserts before
    // calling.
    for (int i = 0; i < 256; ++i) ++count[palette.substr(3 * i, 3)];
    std::vector<int> result;
    for (int i = 0; i < 256; ++i) {
        const std::string colour = palette.substr(3 * i, 3);
        // The explicit length 3 matters: the literal begins with a zero byte, and without it the
        // string would be empty. Index 247 is out because wadout's PCX uses it for transparent
        // pixels, so an opaque one could not be told apart.
        if (i != 247 && count[colour] == 1 && colour != std::string("\x00\x2F\x2F", 3)) result.push_back(i);
    }
    return result;
}

// A binary PPM of the image: flats wholly opaque, pictures with transparent
// holes and empty rows.
std::string ppm_of(const Image& image, const std::string& palette, const std::vector<int>& colours, int seed) {
    std::string bytes = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    const bool flat = std::string(image.folder) == "flats";
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Three kinds of gap: scattered pixels, the whole of row 2 and the whole middle
            // column, which leaves one column with nothing to draw. For MYSPA1 (seed 3, width 17)
            // pixel (6,0) is a hole, as 18 + 0 + 3 = 21 divides by 7, and so is all of column 8.
            const bool hole = !flat && ((x * 3 + y * 5 + seed) % 7 == 0 || y == 2 || x == image.width / 2);
            if (hole) {
                bytes += std::string("\x00\x2F\x2F", 3);
            } else {
                // The seed shifts the pattern, so the two flats of equal size still differ and a
                // mix-up would show. MYFLAT1 (seed 1) at x 2, y 3 takes colours[78], from 22 + 39
                // + 17. An empty list would make this a division by zero.
                const int index = colours[static_cast<std::size_t>(x * 11 + y * 13 + seed * 17) % colours.size()];
                bytes += palette.substr(3 * static_cast<std::size_t>(index), 3);
            }
        }
    return bytes;
}

// Takes the first 256 colours of the first PLAYPAL entry. Without such an entry the result is
// empty, which the test's size check catches.
std::string read_palette(const ReadWad& wad) {
    for (const auto& r : wad.records)
        if (r.name == "PLAYPAL") return wad.data(r).substr(0, 768);
    return {};
}

// Returns the first entry of that name, or null. The pointer leads into the archive's own records,
// so it must not outlive the ReadWad.
const ReadRecord* find(const ReadWad& wad, const std::string& name) {
    for (const auto& r : wad.records)
        if (r.name == name) return &r;
    return nullptr;
}

// The images DeuTex extracts from an archive, by file name. DeuTex folds
// the extraction directory's name to lower case: a relative lower-case one.
std::map<std::string, std::string> extracted(const std::string& dir, const std::string& wad,
                                             const std::string& into) {
    const std::string out = dir + "/" + into;
    fs::create_directory(out);
    const auto run = run_in(dir, kDeutex, {"-doom2", "iwad", "-ppm", "-dir", into, "-xtract", wad});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    std::map<std::string, std::string> files;
    for (const char* folder : {"flats", "sprites", "patches"})
        for (const Image& image : images())
            if (image.folder == std::string(folder)) {
                std::string name = image.name;
                for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                const std::string path = out + "/" + folder + "/" + name + ".ppm";
                EXPECT_TRUE(file_exists(path)) << path;
                // The key leaves out the output directory, as in "/flats/myflat1.ppm", so that the
                // maps of two extractions can be compared directly. A missing file has already
                // failed the check above and is stored as empty, letting the rest still be read.
                files[path.substr(out.size())] = file_exists(path) ? read_file(path) : "";
            }
    return files;
}

TEST(DeutexRoad, SectionsOfABuiltPwadThereAndBack) {
    REQUIRE_FREEDOOM(iwad, "freedoom2.wad");
    REQUIRE_TOOL(std::string("test -x ") + kDeutex, "DeuTex", "deutex");
    const std::string palette = read_palette(read_wad_file(iwad));
    ASSERT_EQ(palette.size(), 768u);
    const std::vector<int> colours = unique_colours(palette);
    // Guards the modulo in ppm_of and keeps the images varied.
    ASSERT_GT(colours.size(), 100u);

    // DeuTex builds the PWAD from PPM images and its directives.
    ScratchDir dir;
    fs::create_directory(dir / "iwad");
    // DeuTex is given the directory "iwad" with -doom2, so the archive is linked there under the
    // name doom2.wad.
    fs::create_symlink(iwad, dir / "iwad/doom2.wad");
    std::map<std::string, std::string> directives;
    int seed = 0;
    for (const Image& image : images()) {
        fs::create_directories(dir / image.folder);
        std::string file = image.name;
        for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        write_file(dir / (std::string(image.folder) + "/" + file + ".ppm"), ppm_of(image, palette, colours, ++seed));
        std::string& line = directives[image.folder];
        line.append(image.name);
        // A sprite's line reads "MYSPA1 8 20", a flat's just "MYFLAT1".
        if (std::string(image.folder) != "flats")
            line.append(" ").append(std::to_string(image.left)).append(" ").append(std::to_string(image.top));
        line.append("\n");
    }
    write_file(dir / "wadinfo.txt", "[flats]\n" + directives["flats"] + "[sprites]\n" + directives["sprites"] +
                                         "[patches]\n" + directives["patches"]);
    const auto build = run_in(dir.path(), kDeutex, {"-doom2", "iwad", "-build", "wadinfo.txt", "mod.wad"});
    ASSERT_EQ(build.status, 0) << build.out << build.err;
    const ReadWad mod = read_wad_file(dir / "mod.wad");
    std::vector<std::string> names;
    for (const auto& r : mod.records) names.push_back(r.name);
    // Pins the markers and the order DeuTex writes, which differs from the order of the
    // directives. The same list is later expected of the rebuilt archive.
    ASSERT_EQ(names, (std::vector<std::string>{"SS_START", "MYSPA1", "MYSPB1", "SS_END", "PP_START", "MYWALL1",
                                               "PP_END", "FF_START", "MYFLAT1", "MYFLAT2", "F_END"}));

    // wadout exports each section by its section argument.
    fs::create_directory(dir / "road");
    write_file(dir / "road/wadout.pal", palette);
    for (const char* section : {"F_", "S_", "P_"}) {
        const auto run = run_wadout(dir / "road", {"-q", "-m", "-c", dir / "mod.wad", section});
        ASSERT_EQ(run.status, 0) << section << "\n" << run.out;
    }
    // Collects exactly what the export may leave behind: the palette, a PCX for each image and a
    // .dgh for each sprite and patch, nine files in all. A stray file fails the test as much as a
    // missing one.
    std::set<std::string> expected_files = {"wadout.pal"};
    for (const Image& image : images()) {
        SCOPED_TRACE(image.name);
        const ReadRecord* record = find(mod, image.name);
        ASSERT_NE(record, nullptr);
        const std::string data = mod.data(*record);
        const auto pcx = decode_pcx(read_file(dir / ("road/" + image.name + ".PCX")));
        ASSERT_TRUE(pcx.has_value());
        ASSERT_EQ(pcx->width, image.width);
        ASSERT_EQ(pcx->height, image.height);
        expected_files.insert(image.name + ".PCX");
        if (std::string(image.folder) == "flats") {
            ASSERT_EQ(data.size(), 4096u);
            // A flat is 64 x 64 bare palette indices, so entry and PCX pixels match one to one.
            // The assertion stops at the first difference instead of reporting thousands.
            for (std::size_t i = 0; i < data.size(); ++i)
                ASSERT_EQ(pcx->pixels[i], static_cast<unsigned char>(data[i])) << i;
            continue;
        }
        expected_files.insert(image.name + ".dgh");
        // For MYSPA1 this is "17,23,8,20" and a CR LF.
        EXPECT_EQ(read_file(dir / ("road/" + image.name + ".dgh")),
                  std::to_string(image.width) + "," + std::to_string(image.height) + "," +
                      std::to_string(image.left) + "," + std::to_string(image.top) + "\r\n");
        const auto picture = decode_doom_picture(data);
        ASSERT_TRUE(picture.has_value());
        // The decoder marks a transparent pixel with a negative value, while the PCX has to show
        // it as index 247.
        for (std::size_t i = 0; i < picture->pixels.size(); ++i)
            ASSERT_EQ(pcx->pixels[i], picture->pixels[i] < 0 ? 247 : picture->pixels[i]) << i;
    }
    std::set<std::string> written;
    // The listing must be taken before rawgen runs, as rawgen writes its .DRI files into the same
    // directory.
    for (const auto& entry : fs::directory_iterator(dir / "road")) written.insert(entry.path().filename().string());
    EXPECT_EQ(written, expected_files);

    // rawgen turns the images back into entry data, and wadput puts it into
    // a copy of the PWAD.
    const auto back = run_rawgen(dir / "road");
    ASSERT_EQ(back.status, 0) << back.out;
    std::string batch;
    for (const Image& image : images()) batch += image.name + "," + image.name + "\r\n";
    write_file(dir / "road/batch.txt", batch);
    // The result goes to new.wad and mod.wad stays as the source, since DeuTex extracts from both
    // at the end.
    const auto put = run_wadput(dir / "road", {"-r", "batch.txt", dir / "mod.wad", dir / "new.wad"});
    ASSERT_EQ(put.status, 0) << put.out;
    const ReadWad rebuilt = read_wad_file(dir / "new.wad");
    std::vector<std::string> rebuilt_names;
    for (const auto& r : rebuilt.records) rebuilt_names.push_back(r.name);
    EXPECT_EQ(rebuilt_names, names);
    for (const Image& image : images()) {
        SCOPED_TRACE(image.name);
        const std::string before = mod.data(*find(mod, image.name));
        const std::string after = rebuilt.data(*find(rebuilt, image.name));
        // Ties the archive's bytes to the file rawgen wrote, so a difference in the pixels below
        // can be traced to the conversion and not to wadput.
        EXPECT_TRUE(after == read_file(dir / ("road/" + image.name + ".DRI")));
        if (std::string(image.folder) == "flats") {
            EXPECT_TRUE(after == before);
            continue;
        }
        // Pictures are compared decoded, not byte for byte, because the same pixels can be stored
        // as different runs within a column. Size, offsets and every pixel, transparent ones
        // included, must still agree.
        const auto old_picture = decode_doom_picture(before);
        const auto new_picture = decode_doom_picture(after);
        ASSERT_TRUE(old_picture && new_picture);
        EXPECT_EQ(std::tie(new_picture->width, new_picture->height, new_picture->left, new_picture->top),
                  std::tie(old_picture->width, old_picture->height, old_picture->left, old_picture->top));
        EXPECT_EQ(new_picture->pixels, old_picture->pixels);
    }

    // DeuTex, the peer, reads the same images out of both archives.
    const auto from_mod = extracted(dir.path(), "mod.wad", "from-mod");
    const auto from_new = extracted(dir.path(), "new.wad", "from-new");
    // Five distinct keys show that no two images fell on one file name, which would hide one of
    // them from the comparison.
    EXPECT_EQ(from_mod.size(), images().size());
    EXPECT_TRUE(from_mod == from_new);
}

}  // namespace
