// Every sprite, patch and flat of freedoom2.wad exported with -m -c: each
// image decodes (by the tests' own PCX reader) to exactly the entry's pixels,
// each picture header file holds the entry's size and offsets, and the images
// open in ImageMagick with the palette's colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "tests/support/doom_picture.h"
#include "tests/support/tools.h"
#include "tests/support/wad_reader.h"
#include "tests/wadout/export_fixtures.h"
#include "tests/wadout/picture_test_fixtures.h"


namespace {

namespace fs = std::filesystem;

// The entries of one section, by file name, as a run leaves them on disk: a
// later entry of the same name replaces the earlier one's files, an entry of
// another name that would share them is refused (VILE[1, VILE\1, VILE]1).
std::map<std::string, ReadRecord> section_entries(const ReadWad& wad, const std::string& start, const std::string& end) {
    std::map<std::string, ReadRecord> entries;
    bool inside = false;
    for (const auto& record : wad.records) {
        if (record.name == start) inside = true;
        else if (record.name == end) inside = false;
        else if (inside && record.size > 0) {
            const auto [at, added] = entries.try_emplace(file_base(record.name), record);
            if (!added && at->second.name == record.name) at->second = record;
        }
    }
    return entries;
}

struct Exported {
    ScratchDir dir;
    ReadWad wad;
    std::string palette;
};

// Exports the palette raw, renames it to wadout.pal and runs one -m -c export.
void export_section(Exported& out, const std::string& path, const std::string& prefix) {
    out.wad = read_wad_file(path);
    const auto palette = run_wadout(out.dir.path(), {path, "PLAYPAL"});
    ASSERT_EQ(palette.status, 0) << palette.out;
    fs::rename(out.dir / "PLAYPAL.DRI", out.dir / "wadout.pal");
    out.palette = out.dir.read("wadout.pal").substr(0, 768);
    const auto result = run_wadout(out.dir.path(), {"-q", "-m", "-c", path, prefix});
    // Under -q only refusals of entries that share a file are printed; any
    // of them makes the status 1.
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.starts_with("Entry ") && line.find(" not written: ") != std::string::npos) << line;
    ASSERT_EQ(result.status, result.out.empty() ? 0 : 1) << result.out.substr(0, 2000);
}

void expect_same_pixels(const DecodedImage& image, const DecodedImage& picture, const std::string& name) {
    ASSERT_EQ(image.width, picture.width) << name;
    ASSERT_EQ(image.height, picture.height) << name;
    std::vector<int> expected = picture.pixels;
    for (int& value : expected)
        if (value < 0) value = picture_fixtures::kTransparent;
    EXPECT_EQ(image.pixels, expected) << name;
}

void check_pictures(const std::string& prefix, const std::string& start, const std::string& end) {
    REQUIRE_FREEDOOM(path, "freedoom2.wad");
    Exported out;
    export_section(out, path, prefix);
    if (testing::Test::HasFatalFailure()) return;
    const auto entries = section_entries(out.wad, start, end);
    ASSERT_GT(entries.size(), 50u);
    int pictures = 0;
    for (const auto& [base, record] : entries) {
        const std::string data = out.wad.data(record);
        const auto picture = decode_doom_picture(data);
        const bool passes_test = picture && picture->width <= 320 && picture->height <= 200;
        if (!passes_test) {
            // An entry failing the picture test is written raw.
            EXPECT_EQ(out.dir.read(base + ".DRI"), data) << base;
            continue;
        }
        ++pictures;
        const auto image = decode_pcx(out.dir.read(base + ".PCX"));
        ASSERT_TRUE(image.has_value()) << base;
        expect_same_pixels(*image, *picture, base);
        EXPECT_EQ(image->palette, shown_palette(out.palette, false)) << base;
        std::ostringstream line;
        line << picture->width << ',' << picture->height << ',' << picture->left << ',' << picture->top << "\r\n";
        EXPECT_EQ(out.dir.read(base + ".dgh"), line.str()) << base;
    }
    EXPECT_GT(pictures, 50);
}

TEST(PictureFreedoom, EverySpriteDecodesToItsEntry) { check_pictures("S_", "S_START", "S_END"); }

TEST(PictureFreedoom, EveryPatchDecodesToItsEntry) { check_pictures("P_", "P_START", "P_END"); }

TEST(PictureFreedoom, EveryFlatIsItsEntrysPixels) {
    REQUIRE_FREEDOOM(path, "freedoom2.wad");
    Exported out;
    export_section(out, path, "F_");
    if (testing::Test::HasFatalFailure()) return;
    const auto entries = section_entries(out.wad, "F_START", "F_END");
    ASSERT_GT(entries.size(), 50u);
    for (const auto& [base, record] : entries) {
        ASSERT_EQ(record.size, 4096) << base;
        const auto image = decode_pcx(out.dir.read(base + ".PCX"));
        ASSERT_TRUE(image.has_value()) << base;
        ASSERT_EQ(image->width, 64);
        ASSERT_EQ(image->height, 64);
        const std::string data = out.wad.data(record);
        std::vector<int> expected;
        for (unsigned char value : data) expected.push_back(value);
        EXPECT_EQ(image->pixels, expected) << base;
        EXPECT_FALSE(out.dir.exists(base + ".dgh")) << base;
    }
}

// Without wadout.pal, `wadout -c` takes freedoom2's PLAYPAL and writes the
// same images as with the palette file made by hand from it.
TEST(PictureFreedoom, WithoutThePaletteFileTheSameImagesFromPlaypal) {
    REQUIRE_FREEDOOM(path, "freedoom2.wad");
    ScratchDir by_hand, without;
    ASSERT_EQ(run_wadout(by_hand.path(), {path, "PLAYPAL:WADOUT"}).status, 0);
    fs::rename(by_hand / "WADOUT.DRI", by_hand / "wadout.pal");
    for (const ScratchDir* dir : {&by_hand, &without}) {
        dir->write("list.txt", "TROOA1\nFLOOR0_1\nTITLEPIC\n");
        const RunResult result = run_wadout(dir->path(), {"-c", path, "@list.txt"});
        ASSERT_EQ(result.status, 0) << result.out;
        EXPECT_EQ(result.out.starts_with("No wadout.pal here"), dir == &without) << result.out;
    }
    for (const std::string file : {"TROOA1.PCX", "TROOA1.dgh", "FLOOR0_1.PCX", "TITLEPIC.PCX", "TITLEPIC.dgh"})
        EXPECT_EQ(without.read(file), by_hand.read(file)) << file;
}

// ImageMagick reads a sprite and a flat with the right size and colours.
TEST(PictureFreedoom, ImagesOpenInImageMagick) {
    REQUIRE_FREEDOOM(path, "freedoom2.wad");
    REQUIRE_TOOL("test -x /usr/bin/convert && test -x /usr/bin/identify", "ImageMagick", "imagemagick");
    ScratchDir dir;
    ASSERT_EQ(run_wadout(dir.path(), {path, "PLAYPAL"}).status, 0);
    fs::rename(dir / "PLAYPAL.DRI", dir / "wadout.pal");
    const std::string palette = dir.read("wadout.pal").substr(0, 768);
    ASSERT_EQ(run_wadout(dir.path(), {"-c", path, "TROOA1"}).status, 0);
    ASSERT_EQ(run_wadout(dir.path(), {"-c", path, "FLOOR0_1"}).status, 0);
    for (const std::string file : {"TROOA1.PCX", "FLOOR0_1.PCX"}) {
        SCOPED_TRACE(file);
        const auto image = decode_pcx(dir.read(file));
        ASSERT_TRUE(image.has_value());
        const auto size = run_in(dir.path(), "/usr/bin/identify", {"-format", "%w %h", file});
        ASSERT_EQ(size.status, 0) << size.err;
        EXPECT_EQ(size.out, std::to_string(image->width) + " " + std::to_string(image->height));
        // The first covered pixel and the first transparent one (shown cyan).
        std::vector<std::pair<int, int>> points;
        for (bool transparent : {false, true})
            for (int k = 0; k < image->width * image->height; ++k)
                if ((image->pixels[k] == picture_fixtures::kTransparent) == transparent) {
                    points.emplace_back(k % image->width, k / image->width);
                    break;
                }
        EXPECT_EQ(points.size(), file == "TROOA1.PCX" ? 2u : 1u);
        for (const auto& [x, y] : points) {
            const int index = image->at(x, y);
            const std::string p = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
            const auto colour = run_in(dir.path(), "/usr/bin/convert",
                                       {file, "-format",
                                        "%[fx:int(255*" + p + ".r+0.5)],%[fx:int(255*" + p + ".g+0.5)],%[fx:int(255*" +
                                            p + ".b+0.5)]",
                                        "info:"});
            ASSERT_EQ(colour.status, 0) << colour.err;
            const std::string shown = shown_palette(palette, false);
            const auto channel = [&](int k) { return std::to_string(static_cast<unsigned char>(shown[3 * index + k])); };
            EXPECT_EQ(colour.out, channel(0) + "," + channel(1) + "," + channel(2)) << "pixel " << x << "," << y
                                                                                    << " index " << index;
        }
    }
}

}  // namespace
