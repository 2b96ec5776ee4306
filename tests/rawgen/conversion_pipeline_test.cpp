// PCX and PNG files and map texts converted on worker threads ahead of the walk come out exactly as
// on one core: the same console text in the same order, the same raw entry
// files, the same status, also where files in the middle are refused or
// fail. Each case runs on every core, on two and pinned to one core
// (`taskset -c 0`: no workers), and the first two are compared with the last.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/rawgen/rawgen_fixtures.h"
#include "tests/support/core_runs.h"
#include "tests/support/png_builder.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"

namespace {

using namespace rawgen_test;
namespace fs = std::filesystem;

bool have_taskset() { return fs::exists("/usr/bin/taskset"); }

// A 256-colour palette file in which every entry differs from its neighbours.
std::string palette_file() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
        bytes += static_cast<char>(255 - i);
        bytes += static_cast<char>((i * 7) & 0xFF);
    }
    return bytes;
}

std::vector<std::uint8_t> numbered_pixels(int number, int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((number * 29 + i * 3 + i / 7) % 256);
    return pixels;
}

// The directory every case starts from: many pictures (each with its picture
// header file) and flats, and the palette file; then the case's changes.
void fill(const ScratchDir& dir, const std::function<void(const ScratchDir&)>& changes) {
    dir.write("wadout.pal", palette_file());
    for (int i = 0; i < 60; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "P%02d", i);
        const int width = 1 + i % 50;
        const int height = 1 + (i * 7) % 90;
        dir.write(std::string(name) + ".PCX", pcx_image(width, height, numbered_pixels(i, width, height)));
        dir.write(std::string(name) + ".dgh", std::to_string(width) + "," + std::to_string(height) + "," +
                                                  std::to_string(i) + "," + std::to_string(-i) + "\r\n");
    }
    for (int i = 0; i < 30; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "F%02d", i);
        dir.write(std::string(name) + ".PCX", pcx_image(64, 64, numbered_pixels(i, 64, 64)));
    }
    changes(dir);
}

using Outcome = RunOutcome;

Outcome convert_with(const std::function<void(const ScratchDir&)>& changes, const std::vector<std::string>& prefix) {
    ScratchDir dir;
    fill(dir, changes);
    RunOptions options;
    options.prefix = prefix;
    Outcome outcome{run_rawgen(dir.path(), "Y\n", options), {}};
    for (const auto& name : dir.names())
        outcome.files.emplace_back(name, fs::is_directory(dir / name) ? std::string("(directory)") : dir.read(name));
    return outcome;
}

// The run on every core, and on two, against the run on one core; returns
// the latter. The prefix comes after the core set's in each.
Outcome expect_as_on_one_core(const std::function<void(const ScratchDir&)>& changes,
                              const std::vector<std::string>& prefix = {}) {
    const auto with_prefix = [&prefix](std::vector<std::string> cores) {
        cores.insert(cores.end(), prefix.begin(), prefix.end());
        return cores;
    };
    const Outcome pinned = convert_with(changes, with_prefix(one_core().prefix));
    for (const CoreSet& cores : core_sets_beside_one())
        expect_same_outcome(convert_with(changes, with_prefix(cores.prefix)), pinned, cores.name);
    return pinned;
}

std::string line_of(const std::string& out, const std::string& file) {
    const auto at = out.find("Converting " + file + "... ");
    if (at == std::string::npos) return {};
    return out.substr(at, out.find('\n', at) - at + 1);
}

}  // namespace

// Ninety files, far more than the pipeline holds at once, so its queue wraps
// many times.
TEST(ConversionPipeline, ManyFilesInSortedOrderAsOnOneCore) {
    if (!have_taskset()) GTEST_SKIP() << "taskset (util-linux) is not installed";
    const Outcome outcome = expect_as_on_one_core([](const ScratchDir&) {});
    EXPECT_EQ(outcome.result.status, 0) << outcome.result.out;
    EXPECT_EQ(outcome.result.out.substr(0, kStart.size()), kStart);
    const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
    EXPECT_EQ(lines(outcome.result.out), lines(kStart) + 90);
    EXPECT_LT(outcome.result.out.find("Converting F29.PCX"), outcome.result.out.find("Converting P00.PCX"));
}

// Among the pictures: a file that is no PCX image (refused by the decoder),
// a picture header file that does not scan, a raw entry file that cannot be
// replaced (a directory of that name) and an image that needs a colour the
// palette lacks. Each message stands in its place, every other file is
// converted, and the status is 1.
TEST(ConversionPipeline, FailuresInTheMiddleKeepTheirPlace) {
    if (!have_taskset()) GTEST_SKIP() << "taskset (util-linux) is not installed";
    const Outcome outcome = expect_as_on_one_core([](const ScratchDir& dir) {
        dir.write("P03.PCX", "not a PCX image at all");
        dir.write("P05.dgh", "five by five\r\n");
        fs::create_directory(dir / "P07.DRI");
        dir.write("P09.PCX", pcx_image(4, 4, std::vector<std::uint8_t>(16, 3)).substr(0, 200));
        dir.write("P11.PCX", std::string(1100 * 1024, '\x0a'));  // too large to be read ahead
    });
    const std::string& out = outcome.result.out;
    EXPECT_EQ(outcome.result.status, 1);
    EXPECT_TRUE(line_of(out, "P03.PCX").starts_with("Converting P03.PCX... Can't convert PCX file. (")) << out;
    EXPECT_EQ(line_of(out, "P07.PCX"), "Converting P07.PCX... Can't convert.\n");
    EXPECT_EQ(line_of(out, "P05.PCX"), "");  // the header's scanning error comes first
    EXPECT_NE(out.find("P05.dgh"), std::string::npos);
    EXPECT_TRUE(line_of(out, "P11.PCX").starts_with("Converting P11.PCX... Can't convert PCX file. (")) << out;
    EXPECT_NE(line_of(out, "P59.PCX").find("Wrote "), std::string::npos) << out;
}

// PNG images among the PCX files: indexed pictures placed by their picture
// header file or by a grAb chunk, true-colour flats mapped to the palette
// file (a note for the colours it lacks), a file cut short, a picture header
// file that does not scan, a raw entry file that cannot be replaced, and a
// picture without either offsets (refused: no flat).
TEST(ConversionPipeline, PngImagesAsOnOneCore) {
    if (!have_taskset()) GTEST_SKIP() << "taskset (util-linux) is not installed";
    const auto indexed = [](int number, int width, int height) {
        PngSpec spec;
        spec.width = width;
        spec.height = height;
        for (std::uint8_t index : numbered_pixels(number, width, height)) spec.samples.push_back(index);
        spec.before_image.push_back({"PLTE", palette_file()});
        return spec;
    };
    const Outcome outcome = expect_as_on_one_core([&](const ScratchDir& dir) {
        for (int i = 0; i < 40; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "N%02d", i);
            const int width = 1 + i * 7 % 60;
            const int height = 1 + i * 5 % 70;
            PngSpec spec = indexed(i, width, height);
            if (i % 2 == 1)
                spec.before_image.insert(spec.before_image.begin(), {"grAb", u32be(static_cast<unsigned>(i)) + u32be(0)});
            else
                dir.write(std::string(name) + ".dgh", std::to_string(width) + "," + std::to_string(height) + ",-" +
                                                          std::to_string(i) + "," + std::to_string(i) + "\r\n");
            dir.write(std::string(name) + ".PNG", build_png(spec));
        }
        for (int i = 0; i < 10; ++i) {
            PngSpec spec;
            spec.width = spec.height = 64;
            spec.colour_type = 6;
            for (int pixel = 0; pixel < 64 * 64; ++pixel)
                for (unsigned value : {static_cast<unsigned>(pixel % 256), static_cast<unsigned>(i * 25),
                                       static_cast<unsigned>(pixel / 64 * 4), 255u})
                    spec.samples.push_back(value);
            dir.write("R0" + std::to_string(i) + ".png", build_png(spec));
        }
        dir.write("N03.PNG", build_png(indexed(3, 5, 5)).substr(0, 60));
        dir.write("N04.dgh", "four by four\r\n");
        fs::create_directory(dir / "N06.DRI");
        fs::remove(dir / "N08.dgh");
        dir.write("N08.PNG", build_png(indexed(8, 9, 9)));
    });
    const std::string& out = outcome.result.out;
    EXPECT_EQ(outcome.result.status, 1);
    EXPECT_TRUE(line_of(out, "N03.PNG").starts_with("Converting N03.PNG... Can't convert PNG file. (")) << out;
    EXPECT_EQ(line_of(out, "N04.PNG"), "");  // the header's scanning error comes first
    EXPECT_NE(out.find("N04.dgh"), std::string::npos) << out;
    EXPECT_EQ(line_of(out, "N06.PNG"), "Converting N06.PNG... Can't convert.\n");
    EXPECT_TRUE(line_of(out, "N08.PNG")
                    .starts_with("Converting N08.PNG... No picture header file and no grAb chunk: a picture at "
                                 "offsets 0, 0. Wrote "))
        << out;
    EXPECT_NE(line_of(out, "N39.PNG").find("Wrote "), std::string::npos) << out;
    EXPECT_NE(line_of(out, "R09.png").find("Wrote 4096 bytes."), std::string::npos) << out;
}

// Large picture files in a row (300 KB of zeros between the pixels and the
// palette), more than the bytes the workers may hold read ahead at once, so
// some of them are left to the walk and converted there.
TEST(ConversionPipeline, PicturesPastTheReadAheadBytesAsOnOneCore) {
    if (!have_taskset()) GTEST_SKIP() << "taskset (util-linux) is not installed";
    const Outcome outcome = expect_as_on_one_core([](const ScratchDir& dir) {
        for (int i = 0; i < 16; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "Q%02d", 10 + i);
            std::string image = pcx_image(320, 200, numbered_pixels(i, 320, 200));
            image.insert(image.size() - 769, std::string(300 * 1024, '\0'));
            dir.write(std::string(name) + ".PCX", image);
            dir.write(std::string(name) + ".dgh", "320,200,0,0\r\n");
        }
    });
    EXPECT_EQ(outcome.result.status, 0) << outcome.result.out;
    EXPECT_NE(line_of(outcome.result.out, "Q25.PCX").find("Wrote "), std::string::npos) << outcome.result.out;
}

// Map texts read ahead and converted in memory, among PCX files: sections in
// any order, a byte-order mark, lines read in pieces of 499 characters or cut
// by a NUL, texts that end early or hold a line that is no header, scanning
// errors early and after more than one buffer of records. Every section line,
// message and raw entry file as on one core.
TEST(ConversionPipeline, MapTextsAsOnOneCore) {
    if (!have_taskset()) GTEST_SKIP() << "taskset (util-linux) is not installed";
    std::string vertexes = "[VERTEXES] FORMAT: X, Y\r\n";
    for (int i = 0; i < 30000; ++i) vertexes += std::to_string(i % 4000 - 2000) + ", " + std::to_string(i / 7) + "\r\n";
    std::string things = "[THINGS] FORMAT: X, Y, ANGLE, TYPE, ATTRIBUTES\r\n";
    for (int i = 0; i < 500; ++i) things += "   -32,     64,     90,     " + std::to_string(i) + ", 0000000000000111\r\n";
    const std::vector<std::string> texts = {
        things + vertexes + "[END]\r\n",
        "[THINGS]\r\n1,2,3\r\n[END]\r\n",
        "[VERTEXES]\r\n1,2\r\n\r\n[SECTORS]\r\n0,0,A,B,1,2\n[END]\r\n",
        "[VERTEXES]\r\n" + std::string(600, '7') + "\r\n1\r\n[END]\r\n",
        "[VERTEXES]\r\n" + std::string("1,2\0x\r\n", 7) + "1\n[END]\r\n",
        "",
        vertexes,
        "\xEF\xBB\xBF[VERTEXES]\r\n1,2\r\n[END]\r\n",
        "junk\r\n[END]\r\n",
        "[VERTEXES]\r\n1," + std::string(497, ' ') + "2\r\n[END]\r\n",
        vertexes + things + "1,2,3\r\n[END]\r\n",
        vertexes + "[END]\r\n",
    };
    const Outcome outcome = expect_as_on_one_core([&texts](const ScratchDir& dir) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            dir.write((i < 10 ? "M0" : "M1") + std::to_string(i % 10) + ".MAP", texts[i]);
        }
    });
    const std::string& out = outcome.result.out;
    EXPECT_EQ(outcome.result.status, 1);
    EXPECT_NE(out.find("Converting M05.MAP... \nMap file M05.MAP ends before [END].\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Converting M11.MAP... \nVERTEXES: 120000 bytes\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Error in scanning data string in M10.MAP, line 30503\n1,2,3\r\n"), std::string::npos) << out;
}

// A file size limit makes the write of a large map fail after its first
// section's line: the failure comes after that line, as on one core, and
// the files after it are converted.
TEST(ConversionPipeline, FailedWriteInAMapAsOnOneCore) {
    if (!have_taskset()) GTEST_SKIP() << "taskset (util-linux) is not installed";
    std::string text = "[THINGS]\r\n";
    for (int i = 0; i < 500; ++i) text += "-32, 64, 90, " + std::to_string(i) + ", 0000000000000111\r\n";
    text += "[VERTEXES]\r\n";
    for (int i = 0; i < 30000; ++i) text += std::to_string(i % 4000) + ", " + std::to_string(i / 7) + "\r\n";
    text += "[END]\r\n";
    const Outcome outcome = expect_as_on_one_core(
        [&text](const ScratchDir& dir) {
            dir.write("M1.MAP", text);
            dir.write("M2.MAP", text);
            dir.write("M3.MAP", "[VERTEXES]\r\n1,2\r\n[END]\r\n");
        },
        {"sh", "-c", "ulimit -f 97; exec \"$0\" \"$@\""});
    const std::string& out = outcome.result.out;
    EXPECT_EQ(outcome.result.status, 1);
    EXPECT_NE(out.find("Converting M2.MAP... \nTHINGS : 5000 bytes\nError writing file M2.DRI.\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Converting M3.MAP... \nVERTEXES: 4 bytes\n"), std::string::npos) << out;
}

// Map texts over a megabyte, which the worker reads as it converts them,
// one after another and among smaller ones: one whose raw entry data stays
// within what the worker keeps, one past it (converted again by the walk),
// one with a scanning error at its end and one that ends before "[END]".
TEST(ConversionPipeline, LargeMapTextsAsOnOneCore) {
    if (!have_taskset()) GTEST_SKIP() << "taskset (util-linux) is not installed";
    const auto vertexes = [](int count) {
        std::string text = "[VERTEXES] FORMAT: X, Y\r\n";
        for (int i = 0; i < count; ++i)
            text += "  " + std::to_string(i % 30000 - 15000) + ",   " + std::to_string(i / 3) + "\r\n";
        return text;
    };
    const std::string large = vertexes(100000);  // about 1.7 MB of text, 400 KB of data
    // Short fields of many bytes: 2 MB of text, 3 MB of data.
    std::string larger = "[SIDEDEFS]\r\n";
    for (int i = 0; i < 100000; ++i) larger += std::to_string(i % 1000) + ",2,TEXA,B,C," + std::to_string(i % 5) + "\r\n";
    const Outcome outcome = expect_as_on_one_core([&](const ScratchDir& dir) {
        // The walk converts every other one of map texts in a row itself.
        dir.write("L1.MAP", large + "[END]\r\n");
        dir.write("L2.MAP", larger + "[END]\r\n");
        dir.write("L3.MAP", larger + "[END]\r\n");
        dir.write("L4.MAP", "[VERTEXES]\r\n1,2\r\n[END]\r\n");
        dir.write("L5.MAP", large + "7\n[END]\r\n");
        dir.write("L6.MAP", "[VERTEXES]\r\n1,2\r\n");
        dir.write("L7.MAP", large);
    });
    const std::string& out = outcome.result.out;
    EXPECT_EQ(outcome.result.status, 1);
    EXPECT_NE(out.find("Converting L1.MAP... \nVERTEXES: 400000 bytes\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Converting L2.MAP... \nSIDEDEFS : 3000000 bytes\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Error in scanning data string in L5.MAP, line 100002\n7\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Converting L3.MAP... \nSIDEDEFS : 3000000 bytes\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Converting L7.MAP... \nMap file L7.MAP ends before [END].\n"), std::string::npos) << out;
}
