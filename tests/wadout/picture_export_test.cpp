// Pictures and flats as the user sees them: the picture test's bounds, the
// decoded pixels in the PCX image, the picture header file, the palette file
// and its failures, and damaged entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/doom_picture.h"
#include "tests/wadout/export_fixtures.h"
#include "tests/wadout/picture_test_fixtures.h"
#include "wadout/picture_export.h"

using namespace wad;
using namespace wad::wadout;

namespace {

using namespace picture_fixtures;

const std::string kWherePalette =
    "Where is WADOUT.PAL?\nUse wadout doom.wad playpal, then rename to wadout.pal\n";

// A sprite section holding one entry.
std::string sprite_archive(const std::string& name, const std::string& data) {
    return WadBuilder().add("S_START").add(name, data).add("S_END").build();
}

// An archive whose last bytes are one entry's data, after the directory, so
// that whatever runs past the entry runs past the end of the file.
std::string archive_ending_with(const std::string& marker_before, const std::string& name, const std::string& data,
                                std::int32_t size) {
    auto build = [&](std::int32_t position) {
        WadBuilder wad;
        if (!marker_before.empty()) wad.add(marker_before);
        wad.add_record(name, position, size);
        return wad.build();
    };
    const std::string without_data = build(0);
    return build(static_cast<std::int32_t>(without_data.size())) + data;
}

std::string wrote(std::size_t bytes, const std::string& file) {
    return "Wrote " + std::to_string(bytes) + " bytes to " + file + ".\n";
}

// Runs wadout -c on one entry with the test palette in place and checks the
// image against the expected pixels.
void expect_picture(const std::string& archive, const std::string& entry, const Pixels& expected,
                    const std::string& header_line) {
    WadoutRun run(archive);
    run.dir.write("wadout.pal", test_palette());
    const auto result = run.run({"-c", "a.wad", entry});
    ASSERT_EQ(result.status, 0) << result.out;
    const std::string pcx = run.dir.read(entry + ".PCX");
    EXPECT_EQ(result.out, wrote(pcx.size(), entry + ".PCX"));
    EXPECT_EQ(run.outputs({"wadout.pal"}), (Names{entry + ".PCX", entry + ".dgh"}));
    EXPECT_EQ(run.dir.read(entry + ".dgh"), header_line);
    const auto image = decode_pcx(pcx);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, expected.width);
    EXPECT_EQ(image->height, expected.height);
    EXPECT_EQ(image->pixels, expected.values);
    EXPECT_EQ(image->palette, shown_palette(test_palette(), false));
}

// The picture test on an entry as the export walk reads it: its bytes as
// far as the archive holds them.
std::optional<wad::wadout::FoundPicture> picture_test_of(wad::InputFile& archive, const wad::WadEntry& record) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(record.size, 0)));
    const long got = archive.read_at(bytes.data(), bytes.size(), record.position);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return wad::wadout::picture_test(bytes, record.size);
}

TEST(PictureTest, BoundsAndWhatItFinds) {
    struct Case {
        int width;
        int height;
        bool passes;
    };
    const std::vector<Case> cases = {
        {320, 200, true}, {1, 1, true},    {321, 200, false}, {320, 201, false}, {0, 5, false},
        {5, 0, false},    {-1, 5, false},  {5, -1, false},    {-32768, 1, false}, {1, 32767, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // Every column is the empty column at the end of the table.
        const std::uint32_t table_end = 8 + 4 * static_cast<std::uint32_t>(std::max(c.width, 0));
        const std::vector<std::uint32_t> offsets(c.passes ? static_cast<std::size_t>(c.width) : 0, table_end);
        const std::string data = picture_with_offsets(c.width, c.height, -3, 4, offsets, "\xFF");
        ScratchDir dir;
        dir.write("a.wad", "0123456789" + data);
        auto archive = InputFile::open(dir / "a.wad");
        ASSERT_TRUE(archive.has_value());
        WadEntry record;
        record.position = 10;
        record.size = static_cast<std::int32_t>(data.size());
        const auto found = picture_test_of(*archive, record);
        ASSERT_EQ(found.has_value(), c.passes);
        if (!found) continue;
        EXPECT_TRUE(found->whole);
        EXPECT_EQ(found->image.width(), c.width);
        EXPECT_EQ(found->image.height(), c.height);
        EXPECT_EQ(found->offsets.left, -3);
        EXPECT_EQ(found->offsets.top, 4);
        EXPECT_EQ(found->image.row(c.height - 1)[c.width - 1], kTransparent);
    }
    // An entry cut short by the end of the file inside its size is no picture;
    // one cut short after it is a picture that is not whole.
    ScratchDir dir;
    dir.write("a.wad", std::string("0123456789\x05\x00\x05", 13));
    auto archive = InputFile::open(dir / "a.wad");
    WadEntry record;
    record.position = 10;
    record.size = 3;
    EXPECT_FALSE(picture_test_of(*archive, record).has_value());
    dir.write("b.wad", std::string("0123456789\x05\x00\x05\x00\x01", 15));
    auto cut = InputFile::open(dir / "b.wad");
    record.size = 20;
    const auto found = picture_test_of(*cut, record);
    ASSERT_TRUE(found.has_value());
    EXPECT_FALSE(found->whole);
}

TEST(PictureExport, BandsPostsAcrossBandBoundariesAndEmptyRows) {
    // Column 0: a post from row 49 with 3 pixels (rows 49 to 51, dropped below
    // the picture); column 1: two posts, the top and the bottom row; column 2:
    // no post at all, so it stays transparent.
    for (int height : {50, 51, 52, 101, 200}) {
        SCOPED_TRACE(height);
        const std::string data = picture(3, height, 2, 7,
                                         {column_data({{49, "\x10\x11\x12"}}),
                                          column_data({{0, "\xC0\x05"}, {height - 1, "\xFE"}}), column_data({})});
        Pixels expected(3, height);
        for (int k = 0; k < 3; ++k)
            if (49 + k < height) expected.at(0, 49 + k) = 0x10 + k;
        expected.at(1, 0) = 0xC0;
        expected.at(1, 1) = 0x05;
        expected.at(1, height - 1) = 0xFE;
        expect_picture(sprite_archive("TROOA1", data), "TROOA1", expected,
                       "3," + std::to_string(height) + ",2,7\r\n");
    }
}

TEST(PictureExport, WidePictureWithLongRunsAndHighValues) {
    // 320 x 200, every column full of one value: rows of runs of 63 and of
    // values of 192 and above.
    std::vector<std::string> columns;
    Pixels expected(320, 200);
    for (int x = 0; x < 320; ++x) {
        const int value = x < 130 ? 200 : (x < 250 ? 0 : 180 + (x - 250));
        columns.push_back(column_data({{0, std::string(100, static_cast<char>(value))},
                                       {100, std::string(100, static_cast<char>(value))}}));
        for (int y = 0; y < 200; ++y) expected.at(x, y) = value;
    }
    expect_picture(sprite_archive("BIG", picture(320, 200, 0, 0, columns)), "BIG", expected, "320,200,0,0\r\n");
}

TEST(PictureExport, ColumnsInAnyOrderAndSharedColumns) {
    // Data stored as A, B, C; columns point at C, A, C, B.
    const std::string a = column_data({{0, "\x01\x02"}});
    const std::string b = column_data({{2, "\x03"}});
    const std::string c = column_data({{1, "\xF0"}, {3, "\xF1"}});
    const std::uint32_t table_end = 8 + 4 * 4;
    const std::uint32_t at_a = table_end, at_b = at_a + a.size(), at_c = at_b + b.size();
    const std::string data = picture_with_offsets(4, 4, -5, 0, {at_c, at_a, at_c, at_b}, a + b + c);
    Pixels expected(4, 4);
    for (int x : {0, 2}) expected.at(x, 1) = 0xF0, expected.at(x, 3) = 0xF1;
    expected.at(1, 0) = 1, expected.at(1, 1) = 2;
    expected.at(3, 2) = 3;
    expect_picture(sprite_archive("SHARED", data), "SHARED", expected, "4,4,-5,0\r\n");
}

TEST(PictureExport, OutsideTheSectionsAPassingEntryIsAPicture) {
    const std::string data = picture(2, 1, 0, 0, {column_data({{0, "\x09"}}), column_data({})});
    Pixels expected(2, 1);
    expected.at(0, 0) = 9;
    expect_picture(WadBuilder().add("TITLE", data).build(), "TITLE", expected, "2,1,0,0\r\n");
}

TEST(PictureExport, KeepTransparentAndThePaletteFile) {
    const std::string data = picture(1, 1, 0, 0, {column_data({})});
    for (bool keep : {false, true}) {
        WadoutRun run(sprite_archive("A", data));
        // Only the first 768 bytes of the palette file count.
        run.dir.write("wadout.pal", test_palette() + std::string(9984, '\x33'));
        std::vector<std::string> args = {"-c", "a.wad", "A"};
        if (keep) args.insert(args.begin(), "-t");
        const auto result = run.run(args);
        ASSERT_EQ(result.status, 0) << result.out;
        const std::string pcx = run.dir.read("A.PCX");
        // The single pixel is the transparent index either way.
        EXPECT_EQ(pcx.substr(128, 2), "\xC1\xF7");
        EXPECT_EQ(pcx.substr(130, 1), "\x0C");
        EXPECT_EQ(pcx.substr(131), shown_palette(test_palette(), keep));
    }
}

TEST(PictureExport, MissingOrShortPaletteLeavesNoImage) {
    struct Case {
        const char* what;
        std::string archive;
        std::string entry;
    };
    const std::vector<Case> cases = {
        {"picture", sprite_archive("A", picture(1, 1, 0, 0, {column_data({})})), "A"},
        {"flat", WadBuilder().add("F_START").add("FL", std::string(4096, '\1')).add("F_END").build(), "FL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            WadoutRun run(c.archive);
            const auto result = run.run({"-c", "a.wad", c.entry});
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.out, kWherePalette);
            EXPECT_EQ(run.outputs(), Names{});
            const auto quiet = run.run({"-q", "-c", "a.wad", c.entry});
            EXPECT_EQ(quiet.status, 1);
            EXPECT_EQ(quiet.out, "");
        }
        {
            WadoutRun run(c.archive);
            run.dir.write("wadout.pal", test_palette().substr(0, 767));
            const auto result = run.run({"-c", "a.wad", c.entry});
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.out, "Palette file wadout.pal holds fewer than 768 bytes.\n");
            EXPECT_EQ(run.outputs({"wadout.pal"}), Names{});
        }
    }
}

// Without wadout.pal the images take the first palette of the archive's
// PLAYPAL (its last entry of that name, as the game), said once a run (not
// under -q); wadout.pal, where it is, comes first; a PLAYPAL shorter than a
// palette is none, and wadout.pal is asked for.
TEST(PictureExport, WithoutThePaletteFileTheArchivesPlaypal) {
    const std::string data = picture(1, 1, 0, 0, {column_data({{0, "\x05"}})});
    std::string other_palette = test_palette();
    std::reverse(other_palette.begin(), other_palette.end());
    const std::string archive = WadBuilder()
                                    .add("PLAYPAL", other_palette)
                                    .add("PLAYPAL", test_palette() + other_palette)
                                    .add("S_START")
                                    .add("A", data)
                                    .add("B", data)
                                    .add("S_END")
                                    .add("F_START")
                                    .add("FL", std::string(4096, '\x07'))
                                    .add("F_END")
                                    .build();
    const std::string note = "No wadout.pal here: the images take the colours of the archive's PLAYPAL (its first "
                             "palette).\n";
    WadoutRun run(archive);
    run.dir.write("list.txt", "A\nB\nFL\n");
    auto result = run.run({"-c", "a.wad", "@list.txt"});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.out, note + "Wrote 898 bytes to A.PCX.\nWrote 898 bytes to B.PCX.\nWrote 1089 bytes to FL.PCX.\n");
    const std::string with_archive_colours = run.dir.read("A.PCX");
    EXPECT_EQ(with_archive_colours.substr(with_archive_colours.size() - 768), shown_palette(test_palette(), false));
    result = run.run({"-q", "-c", "a.wad", "A"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    // The palette file where it is.
    run.dir.write("wadout.pal", other_palette);
    result = run.run({"-c", "a.wad", "A"});
    EXPECT_EQ(result.out, "Wrote 898 bytes to A.PCX.\n");
    EXPECT_EQ(run.dir.read("A.PCX").substr(with_archive_colours.size() - 768), shown_palette(other_palette, false));

    WadoutRun short_playpal(WadBuilder().add("PLAYPAL", test_palette().substr(0, 767)).add("S_START").add("A", data).add("S_END").build());
    result = short_playpal.run({"-c", "a.wad", "A"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kWherePalette);
    EXPECT_EQ(short_playpal.outputs(), Names{});
}

TEST(PictureExport, DamagedPicturesFailWithoutFiles) {
    struct Case {
        const char* what;
        std::string archive;
    };
    const std::string whole_column = column_data({{0, "\x01"}});
    const std::vector<Case> cases = {
        {"a column that never ends",
         archive_ending_with("S_START", "BAD", picture(2, 2, 0, 0, {whole_column, "\x00\x02\x00\x05"}), 40)},
        {"a post cut in its pixels",
         archive_ending_with("S_START", "BAD", picture(1, 9, 0, 0, {std::string("\x00\x08\x00\x01\x02", 5)}), 40)},
        {"the column table cut short", archive_ending_with("S_START", "BAD", picture_with_offsets(5, 2, 0, 0, {}, "\x10"), 40)},
        {"the offsets cut short", archive_ending_with("S_START", "BAD", std::string("\x01\x00\x01\x00\x00", 5), 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WadoutRun run(c.archive);
        run.dir.write("wadout.pal", test_palette());
        const auto result = run.run({"-c", "a.wad", "BAD"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "Entry BAD runs past the end of a.wad.\n");
        EXPECT_EQ(run.outputs({"wadout.pal"}), Names{});
    }
}

// Entries whose first numbers pass the size test but whose header, column
// table or columns do not lie inside the entry (ENDOOM, GL_SEGS, NODES) are
// no pictures: written raw, in the sections and outside them, and the run
// goes on. Each is followed by bytes that would complete it as a picture.
TEST(PictureExport, EntriesWhosePicturesDoNotLieInsideThemAreWrittenRaw) {
    std::string endoom;
    for (int k = 0; k < 40; ++k) endoom += std::string(" \x00", 2);
    for (int k = 0; k < 1960; ++k) endoom += "F\x1F";
    const std::vector<std::string> no_pictures = {
        std::string("\x01\x00\x01\x00\x00\x00", 6),                      // the header runs past the entry
        picture_with_offsets(3, 1, 0, 0, {20, 20}, ""),                  // the column table does
        picture_with_offsets(1, 1, 0, 0, {0x7FFFFFF0}, "\xFF"),          // a column beyond the archive
        picture_with_offsets(1, 1, 0, 0, {13}, "\xFF"),                  // a column at the entry's end
        picture(1, 1, 0, 0, {std::string("\x00\x01\x7F\x05\x7F", 5)}),   // a column without its 255
        picture(1, 5, 0, 0, {std::string("\x00\x05\x7F\x01\x02", 5)}),   // a post's pixels run past the entry
        endoom,
    };
    const std::string filler(300, '\xFF');
    const std::string good = picture(1, 1, 0, 0, {column_data({{0, "\x05"}})});
    WadBuilder wad;
    std::vector<std::pair<std::string, std::string>> raw;  // name, bytes
    for (const char* where : {"S", "O"}) {
        if (where[0] == 'S') wad.add("S_START");
        for (std::size_t k = 0; k < no_pictures.size(); ++k) {
            const std::string name = numbered_name(where[0] == 'S' ? "XS" : "XO", static_cast<int>(k));
            wad.add(name, no_pictures[k]).add("FILLER", filler);
            raw.emplace_back(name, no_pictures[k]);
        }
        if (where[0] == 'S') wad.add("S_END");
    }
    wad.add("XZGOOD", good);
    WadoutRun run(wad);
    run.dir.write("wadout.pal", test_palette());
    const auto result = run.run({"-m", "-c", "a.wad", "X"});
    EXPECT_EQ(result.status, 0);
    std::string expected_out;
    Names expected_files;
    for (const auto& [name, bytes] : raw) {
        expected_out += wrote(bytes.size(), name + ".DRI");
        expected_files.push_back(name + ".DRI");
        EXPECT_TRUE(run.dir.read(name + ".DRI") == bytes) << name;
    }
    expected_out += wrote(run.dir.read("XZGOOD.PCX").size(), "XZGOOD.PCX");
    EXPECT_EQ(result.out, expected_out);
    expected_files.insert(expected_files.end(), {"XZGOOD.PCX", "XZGOOD.dgh"});
    std::sort(expected_files.begin(), expected_files.end());
    EXPECT_EQ(run.outputs({"wadout.pal"}), expected_files);
}

TEST(PictureExport, NamesWarningAndUncreatableFiles) {
    const std::string data = picture(1, 1, 0, 0, {column_data({{0, "\x02"}})});
    {
        WadoutRun run(sprite_archive("A[1", data));
        run.dir.write("wadout.pal", test_palette());
        const auto result = run.run({"-m", "-c", "a.wad", "A"});
        EXPECT_EQ(result.out, "Warning WAD entry contains illegal file name characters.\n" +
                                  wrote(run.dir.read("A!1.PCX").size(), "A!1.PCX"));
        EXPECT_EQ(run.outputs({"wadout.pal"}), (Names{"A!1.PCX", "A!1.dgh"}));
        EXPECT_EQ(run.run({"-q", "-c", "a.wad", "A[1:alt"}).out, "");
        EXPECT_EQ(run.dir.read("ALT.dgh"), "1,1,0,0\r\n");
        EXPECT_EQ(run.dir.read("ALT.PCX"), run.dir.read("A!1.PCX"));
    }
    for (const std::string blocked : {"A.PCX", "A.dgh"}) {
        WadoutRun run(sprite_archive("A", data));
        run.dir.write("wadout.pal", test_palette());
        std::filesystem::create_directory(run.dir / blocked);
        const auto result = run.run({"-c", "a.wad", "A"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "Can't create output file " + blocked + "\n");
        EXPECT_EQ(run.run({"-q", "-c", "a.wad", "A"}).out, "");
    }
}

TEST(FlatExport, FlatsAre64By64WithoutPictureHeader) {
    std::string flat(4096, '\0');
    Pixels expected(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int value = (x * 4 + y) & 0xFF;
            flat[static_cast<std::size_t>(y) * 64 + x] = static_cast<char>(value);
            expected.at(x, y) = value;
        }
    // A short flat reads the bytes that follow it in the archive.
    WadBuilder wad;
    wad.add("F_START").add("FLOOR", flat).add("SHORT", flat.substr(0, 1000)).add("F_END").add("NEXT", flat.substr(1000));
    WadoutRun run(wad);
    run.dir.write("wadout.pal", test_palette());
    const auto result = run.run({"-m", "-c", "a.wad", "F_"});
    ASSERT_EQ(result.status, 0) << result.out;
    const std::string floor = run.dir.read("FLOOR.PCX");
    EXPECT_EQ(result.out, wrote(floor.size(), "FLOOR.PCX") + wrote(run.dir.read("SHORT.PCX").size(), "SHORT.PCX"));
    EXPECT_EQ(run.outputs({"wadout.pal"}), (Names{"FLOOR.PCX", "SHORT.PCX"}));
    for (const char* name : {"FLOOR.PCX", "SHORT.PCX"}) {
        const auto image = decode_pcx(run.dir.read(name));
        ASSERT_TRUE(image.has_value()) << name;
        EXPECT_EQ(image->width, 64);
        EXPECT_EQ(image->height, 64);
        EXPECT_EQ(image->pixels, expected.values) << name;
    }
    EXPECT_EQ(run.dir.read("SHORT.PCX"), floor);
}

TEST(FlatExport, AFlatRunningPastTheArchiveFailsWithoutImage) {
    WadoutRun run(archive_ending_with("F_START", "FLOOR", std::string(4000, '\1'), 4096));
    run.dir.write("wadout.pal", test_palette());
    const auto result = run.run({"-c", "a.wad", "FLOOR"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Entry FLOOR runs past the end of a.wad.\n");
    EXPECT_EQ(run.outputs({"wadout.pal"}), Names{});
}

}  // namespace
