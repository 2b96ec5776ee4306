// Sections as PWADs mark them: flats between FF_START and F_END or FF_END,
// sprites between SS_START and SS_END, patches between PP_START and PP_END,
// exported with -c (as PCX, and with -p as PNG) by name, by prefix and by
// the section arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "common/png_format.h"
#include "tests/support/doom_picture.h"
#include "tests/wadout/export_fixtures.h"
#include "tests/wadout/picture_test_fixtures.h"

namespace {

using namespace picture_fixtures;
using wad::PngImage;
using wad::PngSizeLimit;
using wad::read_png;

// A flat whose first numbers (16 x 16) pass the picture test: outside a
// flat section it would not be taken for a flat.
std::string flat_data(int seed) {
    std::string bytes(4096, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + seed * 31 + i / 64) & 0xFF);
    bytes.replace(0, 4, std::string("\x10\x00\x10\x00", 4));
    return bytes;
}

std::string sprite_data() {
    return picture(3, 4, -1, 2, {column_data({{0, "\x01\x02"}}), column_data({}), column_data({{1, "\xF0\x20\x21"}})});
}

std::string patch_data() { return picture(2, 2, 0, 0, {column_data({{0, "\x05\x06"}}), column_data({{1, "\x07"}})}); }

std::string pwad() {
    return WadBuilder()
        .add("FF_START")
        .add("FLATA", flat_data(1))
        .add("F_END")
        .add("FF_START")
        .add("FLATB", flat_data(2))
        .add("FF_END")
        .add("FLATZ", flat_data(3))  // after the section: not a flat
        .add("SS_START")
        .add("SPRA1", sprite_data())
        .add("SS_END")
        .add("PP_START")
        .add("PATCHA", patch_data())
        .add("PP_END")
        .build();
}

struct WrittenImage {
    int width = 0;
    int height = 0;
    std::vector<int> pixels;
};

// An exported image, read by the tests' PCX decoder or by the PNG reader.
std::optional<WrittenImage> read_image(const WadoutRun& run, const std::string& file, bool png) {
    const std::string bytes = run.dir.read(file);
    if (png) {
        const PngImage image =
            read_png(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), PngSizeLimit{320, 200});
        if (!image.indexed) return std::nullopt;
        return WrittenImage{image.width, image.height, std::vector<int>(image.pixels.begin(), image.pixels.end())};
    }
    const auto image = decode_pcx(bytes);
    if (!image) return std::nullopt;
    return WrittenImage{image->width, image->height, image->pixels};
}

// The files written and that each image holds the entry's pixels: flats as
// 64 x 64 without a picture header file, pictures with one.
void expect_images(const WadoutRun& run, const std::vector<std::string>& flats,
                   const std::vector<std::pair<std::string, std::string>>& pictures, const Names& raw, bool png) {
    const std::string extension = png ? ".PNG" : ".PCX";
    Names expected;
    // After FF_END the flat section is closed: FLATZ is no flat, and its data
    // does not lie inside it as a picture, so it is written raw.
    for (const auto& name : raw) {
        expected.push_back(name + ".DRI");
        EXPECT_TRUE(run.dir.read(name + ".DRI") == flat_data(3)) << name;
    }
    for (const auto& name : flats) {
        expected.push_back(name + extension);
        const auto image = read_image(run, name + extension, png);
        ASSERT_TRUE(image.has_value()) << name;
        EXPECT_EQ(image->width, 64);
        EXPECT_EQ(image->height, 64);
        const std::string data = name == "FLATA" ? flat_data(1) : flat_data(2);
        std::vector<int> pixels(data.begin(), data.end());
        for (int& p : pixels) p &= 0xFF;
        EXPECT_EQ(image->pixels, pixels) << name;
    }
    for (const auto& [name, data] : pictures) {
        expected.push_back(name + extension);
        expected.push_back(name + ".dgh");
        const auto picture = decode_doom_picture(data);
        ASSERT_TRUE(picture.has_value());
        const auto image = read_image(run, name + extension, png);
        ASSERT_TRUE(image.has_value()) << name;
        std::vector<int> pixels = picture->pixels;
        for (int& p : pixels)
            if (p < 0) p = kTransparent;
        EXPECT_EQ(image->width, picture->width);
        EXPECT_EQ(image->pixels, pixels) << name;
        EXPECT_EQ(run.dir.read(name + ".dgh"), std::to_string(picture->width) + "," + std::to_string(picture->height) +
                                                    "," + std::to_string(picture->left) + "," +
                                                    std::to_string(picture->top) + "\r\n");
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(run.outputs({"wadout.pal"}), expected);
}

TEST(PwadSections, ByNamePrefixAndSectionArgument) {
    const std::pair<std::string, std::string> sprite{"SPRA1", sprite_data()};
    const std::pair<std::string, std::string> patch{"PATCHA", patch_data()};
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> flats;
        std::vector<std::pair<std::string, std::string>> pictures;
        Names raw = {};
    };
    const std::vector<Case> cases = {
        {{"-c", "a.wad", "FLATA"}, {"FLATA"}, {}},
        {{"-c", "a.wad", "FLATB"}, {"FLATB"}, {}},
        {{"-c", "a.wad", "SPRA1"}, {}, {sprite}},
        {{"-c", "a.wad", "PATCHA"}, {}, {patch}},
        {{"-m", "-c", "a.wad", "FLAT"}, {"FLATA", "FLATB"}, {}, {"FLATZ"}},
        {{"-m", "-c", "a.wad", "SP"}, {}, {sprite}},
        {{"-m", "-c", "a.wad", "PA"}, {}, {patch}},
        {{"-m", "-c", "a.wad", "F_"}, {"FLATA", "FLATB"}, {}},
        {{"-c", "a.wad", "F_"}, {"FLATA"}, {}},
        {{"-m", "-c", "a.wad", "S_"}, {}, {sprite}},
        {{"-m", "-c", "a.wad", "P_"}, {}, {patch}},
    };
    for (const bool png : {false, true}) {
        for (const auto& c : cases) {
            std::vector<std::string> args = c.args;
            if (png) args.insert(args.begin(), "-p");
            std::string trace;
            for (const auto& arg : args) trace += arg + " ";
            SCOPED_TRACE(trace);
            WadoutRun run(pwad());
            run.dir.write("wadout.pal", test_palette());
            const auto result = run.run(args);
            EXPECT_EQ(result.status, 0) << result.out;
            expect_images(run, c.flats, c.pictures, c.raw, png);
        }
    }
}

TEST(PwadSections, MarkersAreNeverExported) {
    WadoutRun run(pwad());
    for (const char* marker : {"FF_START", "FF_END", "SS_START", "SS_END", "PP_START", "PP_END"}) {
        const auto result = run.run({"a.wad", marker});
        EXPECT_EQ(result.out, std::string("Can't locate entry ") + marker + "\n");
        EXPECT_EQ(result.status, 1);
    }
    EXPECT_EQ(run.run({"-m", "a.wad", "SS_"}).out, "Can't locate entry SS_\n");
    EXPECT_EQ(run.outputs(), Names{});
}

}  // namespace
