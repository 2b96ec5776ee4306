// The road through real paint programs: wadout exports freedoom2's pictures
// and flats, PIL, ImageMagick, GraphicsMagick and netpbm re-save or edit the
// PCX images, and rawgen turns them back into the entries' pixels (compared
// by colour where a program cannot tell equal colours apart) and offsets,
// with painted pixels as painted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "tests/support/doom_picture.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"
#include "tests/support/tools.h"
#include "tests/support/wad_reader.h"

namespace {

constexpr int kTransparent = 247;

struct Sample {
    std::string base;   // the exported file's base name
    std::string entry;  // the entry's data
    bool flat = false;
    int width = 0;
    int height = 0;
};

// Pictures painted on: the pixel positions that now hold the palette index.
struct Painted {
    std::set<std::string> images;
    std::vector<std::pair<int, int>> at;
    int index = 0;
};

// freedoom2 exported once for all tests: sprites, patches, flats and
// TITLEPIC, with the palette file beside them.
class FreedoomPaintPrograms : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string path = freedoom_path("freedoom2.wad");
        if (path.empty()) return;
        wad_ = std::make_unique<ReadWad>(read_wad_file(path));
        exported_ = std::make_unique<ScratchDir>();
        for (const ReadRecord& r : wad_->records)
            if (r.name == "PLAYPAL") palette_ = wad_->data(r).substr(0, 768);
        exported_->write("wadout.pal", palette_);
        for (const char* prefix : {"S_", "P_", "F_"})
            run_wadout(exported_->path(), {"-q", "-m", "-c", path, prefix});
        run_wadout(exported_->path(), {"-q", "-c", path, "TITLEPIC"});
        collect_samples();
    }
    static void TearDownTestSuite() {
        exported_.reset();
        wad_.reset();
    }

    void SetUp() override {
        REQUIRE_FREEDOOM(path, "freedoom2.wad");
        ASSERT_FALSE(all_.empty());
    }

    // Every picture and 4096-byte flat, by the tests' own reading of the
    // sections; a file name taken by two entries is left out.
    static void collect_samples() {
        std::map<std::string, int> uses;
        std::vector<Sample> found;
        std::string section;
        for (const ReadRecord& r : wad_->records) {
            const std::string& n = r.name;
            if (n.size() >= 7 && n.substr(n.size() - 6) == "_START") { section = n.substr(0, 1); continue; }
            if (n.size() >= 5 && n.substr(n.size() - 4) == "_END") { section.clear(); continue; }
            const bool title = n == "TITLEPIC";
            if (section.empty() && !title) continue;
            const std::string data = wad_->data(r);
            Sample s{file_base(n), data, section == "F", 0, 0};
            ++uses[s.base];
            if (s.flat) {
                if (data.size() != 4096) continue;
                s.width = s.height = 64;
            } else {
                if (data.size() < 4) continue;
                s.width = s16le_at(data, 0), s.height = s16le_at(data, 2);
                if (s.width < 1 || s.width > 320 || s.height < 1 || s.height > 200) continue;
            }
            found.push_back(s);
        }
        for (const Sample& s : found)
            if (uses[s.base] == 1) all_.push_back(s);
    }

    // A few dozen images: odd and even widths across the range, the largest
    // pictures, flats, and images of 16 colours or fewer.
    static std::vector<Sample> sample() {
        std::vector<Sample> pictures, flats, few_colours, picked;
        for (const Sample& s : all_) (s.flat ? flats : pictures).push_back(s);
        std::sort(pictures.begin(), pictures.end(),
                  [](const Sample& a, const Sample& b) { return a.width * a.height < b.width * b.height; });
        for (int odd = 0; odd < 2; ++odd) {
            std::vector<Sample> of_kind;
            for (const Sample& s : pictures)
                if (s.width % 2 == odd) of_kind.push_back(s);
            for (std::size_t i = 0; i < of_kind.size(); i += std::max<std::size_t>(1, of_kind.size() / 12))
                picked.push_back(of_kind[i]);
            if (!of_kind.empty()) picked.push_back(of_kind.back());
        }
        for (std::size_t i = 0; i < flats.size(); i += std::max<std::size_t>(1, flats.size() / 5)) picked.push_back(flats[i]);
        int few = 0;
        for (const Sample& s : pictures)
            if (colours_of(s) <= 16 && s.width >= 4 && few++ < 6) picked.push_back(s);
        for (const Sample& s : pictures)
            if (s.base == "TITLEPIC") picked.push_back(s);
        std::set<std::string> seen;
        std::vector<Sample> unique;
        for (const Sample& s : picked)
            if (seen.insert(s.base).second) unique.push_back(s);
        return unique;
    }

    // Palette indices per pixel, -1 where transparent.
    static std::vector<int> pixels_of(const Sample& s, const std::string& data) {
        if (s.flat) {
            std::vector<int> pixels;
            for (unsigned char c : data.substr(0, 4096)) pixels.push_back(c);
            return pixels;
        }
        const auto picture = decode_doom_picture(data);
        return picture ? picture->pixels : std::vector<int>();
    }

    // Distinct colours as a program sees the exported image (247 is cyan).
    static std::size_t colours_of(const Sample& s) {
        std::set<int> colours;
        for (int p : pixels_of(s, s.entry)) colours.insert(p < 0 || p == kTransparent ? -1 : colour(p));
        return colours.size();
    }

    static int colour(int index) {
        auto byte = [&](int i) { return static_cast<unsigned char>(palette_[3 * index + i]); };
        return (byte(0) << 16) | (byte(1) << 8) | byte(2);
    }

    // Copies the samples' picture header files and the palette into dir and
    // runs the script (with $f for each base name) that writes dir/$f.PCX
    // from the exported image.
    static void run_program(const ScratchDir& dir, const std::vector<Sample>& samples, const std::string& script) {
        dir.write("wadout.pal", palette_);
        std::string names;
        for (const Sample& s : samples) {
            if (!s.flat) dir.write(s.base + ".dgh", exported_->read(s.base + ".dgh"));
            names += s.base + "\n";
        }
        dir.write("names.txt", names);
        const RunResult run = run_in(dir.path(), "/bin/sh",
                                     {"-c", "from='" + exported_->path() + "'; while read -r f; do " + script +
                                                " || exit 1; done < names.txt; rm names.txt"});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
    }

    // rawgen in dir, then every sample compared with its entry: size,
    // offsets, transparency, and colour (or index when exact) of each pixel.
    static void expect_entries(const ScratchDir& dir, const std::vector<Sample>& samples, bool exact,
                               const Painted& painted = {}, bool nearest = false) {
        const RunResult run = run_rawgen(dir.path());
        ASSERT_EQ(run.status, 0) << run.out.substr(0, 3000);
        if (!nearest) {
            EXPECT_EQ(run.out.find("nearest"), std::string::npos) << run.out.substr(0, 3000);
        }
        std::printf("%zu images converted\n", samples.size());
        for (const Sample& s : samples) {
            const std::string dri = dir.read(s.base + ".DRI");
            if (!s.flat) {
                ASSERT_GE(dri.size(), 8u) << s.base;
                EXPECT_EQ(dri.substr(0, 8), s.entry.substr(0, 8)) << s.base << ": size and offsets";
            }
            const std::vector<int> was = pixels_of(s, s.entry), back = pixels_of(s, dri);
            ASSERT_EQ(back.size(), was.size()) << s.base;
            long wrong = 0;
            std::size_t first = 0;
            for (std::size_t p = 0; p < was.size(); ++p) {
                int expected = was[p];
                // An opaque 247 is shown as cyan and comes back transparent.
                if (!s.flat && expected == kTransparent) expected = -1;
                const int x = static_cast<int>(p) % s.width, y = static_cast<int>(p) / s.width;
                if (painted.images.count(s.base) &&
                    std::find(painted.at.begin(), painted.at.end(), std::make_pair(x, y)) != painted.at.end())
                    expected = painted.index;
                const int got = back[p];
                const bool same = exact || expected < 0 || got < 0 || expected == kTransparent || got == kTransparent
                                      ? got == expected
                                      : colour(got) == colour(expected);
                if (!same && wrong++ == 0) first = p;
            }
            EXPECT_EQ(wrong, 0) << s.base << " (" << s.width << " x " << s.height << "), first at pixel " << first;
        }
    }

    // How many of the samples' images the program wrote with these bits per
    // pixel and planes.
    static int written_as(const ScratchDir& dir, const std::vector<Sample>& samples, int bits, int planes) {
        int count = 0;
        for (const Sample& s : samples) {
            const std::string pcx = dir.read(s.base + ".PCX");
            count += pcx.size() >= 128 && pcx[3] == bits && pcx[65] == planes;
        }
        return count;
    }

    // The first palette index whose colour no other index holds, from 100 on.
    static int unique_index() {
        for (int i = 100; i < 256; ++i) {
            int holders = 0;
            for (int j = 0; j < 256; ++j) holders += colour(j) == colour(i);
            if (holders == 1 && i != kTransparent) return i;
        }
        return -1;
    }

    // The index other than 247 whose colour is nearest (least squared
    // distance, the lowest of equals) to a colour.
    static int nearest_index(int c) {
        int best = -1;
        long best_distance = 0;
        for (int i = 0; i < 256; ++i) {
            if (i == kTransparent) continue;
            long distance = 0;
            for (int shift : {16, 8, 0}) {
                const long d = ((colour(i) >> shift) & 0xFF) - ((c >> shift) & 0xFF);
                distance += d * d;
            }
            if (best < 0 || distance < best_distance) best = i, best_distance = distance;
        }
        return best;
    }

    static std::string rgb_text(int index, const char* format) { return colour_text(colour(index), format); }
    static std::string colour_text(int c, const char* format) {
        char text[64];
        std::snprintf(text, sizeof text, format, c >> 16, (c >> 8) & 0xFF, c & 0xFF);
        return text;
    }

    // Pictures of at least 4 x 4 to paint on, and the square painted.
    static Painted paint_plan(const std::vector<Sample>& samples) {
        Painted painted;
        painted.index = unique_index();
        for (const Sample& s : samples)
            if (s.width >= 4 && s.height >= 4) painted.images.insert(s.base);
        painted.at = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
        return painted;
    }
    static std::vector<Sample> paintable(const std::vector<Sample>& samples) {
        std::vector<Sample> out;
        for (const Sample& s : samples)
            if (s.width >= 4 && s.height >= 4) out.push_back(s);
        return out;
    }

    static inline std::unique_ptr<ReadWad> wad_;
    static inline std::unique_ptr<ScratchDir> exported_;
    static inline std::string palette_;
    static inline std::vector<Sample> all_;
};

// PIL keeps the palette and pads odd widths to an even bytes per line; over
// every odd-width picture the indices come back exactly.
TEST_F(FreedoomPaintPrograms, PilResavesEveryOddWidthPicture) {
    REQUIRE_PIL();
    std::vector<Sample> odd;
    for (const Sample& s : all_)
        if (s.width % 2 == 1) odd.push_back(s);
    for (const Sample& s : sample()) odd.push_back(s);
    std::set<std::string> seen;
    odd.erase(std::remove_if(odd.begin(), odd.end(), [&](const Sample& s) { return !seen.insert(s.base).second; }),
              odd.end());
    ScratchDir dir;
    dir.write("wadout.pal", palette_);
    std::string names;
    for (const Sample& s : odd) {
        if (!s.flat) dir.write(s.base + ".dgh", exported_->read(s.base + ".dgh"));
        names += s.base + "\n";
    }
    dir.write("names.txt", names);
    // One interpreter for all of them.
    const RunResult run = run_in(
        dir.path(), "/usr/bin/python3",
        {"-c", "import sys\nfrom PIL import Image\nfor f in open('names.txt').read().split():\n"
               "    Image.open(sys.argv[1] + '/' + f + '.PCX').save(f + '.PCX')\n",
         exported_->path()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::remove((dir / "names.txt").c_str());
    expect_entries(dir, odd, true);
}

TEST_F(FreedoomPaintPrograms, PilPaintsInTrueColour) {
    REQUIRE_PIL();
    const std::vector<Sample> samples = paintable(sample());
    const Painted painted = paint_plan(samples);
    ScratchDir dir;
    run_program(dir, samples,
                "/usr/bin/python3 -c \"import sys\nfrom PIL import Image, ImageDraw\n"
                "im = Image.open(sys.argv[1]).convert('RGB')\nImageDraw.Draw(im).rectangle([1, 1, 2, 2], fill=" +
                    rgb_text(painted.index, "(%d, %d, %d)") + ")\nim.save(sys.argv[2])\" \"$from/$f.PCX\" \"$f.PCX\"");
    expect_entries(dir, samples, false, painted);
}

// A colour the palette does not hold takes the nearest one, and the
// Converting line counts the pixels.
TEST_F(FreedoomPaintPrograms, ImageMagickPaintsAColourThePaletteLacks) {
    REQUIRE_TOOL("test -x /usr/bin/convert", "/usr/bin/convert", "imagemagick");
    std::vector<Sample> one;
    for (const Sample& s : sample())
        if (s.base == "TITLEPIC") one.push_back(s);
    ASSERT_EQ(one.size(), 1u);
    // Next to a colour of the palette, but not one of them.
    int lacking = -1;
    for (int i = 100; i < 256 && lacking < 0; ++i)
        for (int step : {1, -1, 2, -2}) {
            const int red = ((colour(i) >> 16) & 0xFF) + step;
            const int c = (red << 16) | (colour(i) & 0xFFFF);
            bool held = false;
            for (int j = 0; j < 256; ++j) held = held || colour(j) == c;
            if (red >= 0 && red <= 255 && !held && i != kTransparent) {
                lacking = c;
                break;
            }
        }
    ASSERT_GE(lacking, 0);
    Painted painted = paint_plan(one);
    painted.index = nearest_index(lacking);
    ScratchDir dir;
    run_program(dir, one,
                "/usr/bin/convert \"$from/$f.PCX\" -fill '" + colour_text(lacking, "rgb(%d,%d,%d)") +
                    "' -draw 'rectangle 1,1 2,2' \"$f.PCX\"");
    expect_entries(dir, one, false, painted, true);
    const RunResult again = run_rawgen(dir.path());
    EXPECT_NE(again.out.find("Converting TITLEPIC.PCX... 4 pixels took a nearest colour. Wrote "), std::string::npos)
        << again.out;
}

// ImageMagick and GraphicsMagick re-save the images, then paint on them; the
// channels they write an image in, where a case names them.
struct Magick {
    const char* name;
    const char* tool;
    const char* package;
    const char* convert;       // the command that re-saves or edits a file
    int resaved_channels;      // of a re-saved image (0: not checked)
    int painted_channels;      // of a painted one
};

class MagickPaintPrograms : public FreedoomPaintPrograms, public ::testing::WithParamInterface<Magick> {};

TEST_P(MagickPaintPrograms, ResaveAndPaint) {
    const Magick& magick = GetParam();
    REQUIRE_TOOL(std::string("test -x ") + magick.tool, magick.tool, magick.package);
    const std::string convert = magick.convert;
    const std::vector<Sample> samples = sample();
    {
        ScratchDir dir;
        run_program(dir, samples, convert + " \"$from/$f.PCX\" \"$f.PCX\"");
        if (magick.resaved_channels > 0) {
            EXPECT_EQ(written_as(dir, samples, 8, magick.resaved_channels), static_cast<int>(samples.size()));
        }
        expect_entries(dir, samples, false);
    }
    const std::vector<Sample> edited = paintable(samples);
    const Painted painted = paint_plan(edited);
    ScratchDir dir;
    run_program(dir, edited,
                convert + " \"$from/$f.PCX\" -fill '" + rgb_text(painted.index, "rgb(%d,%d,%d)") +
                    "' -draw 'rectangle 1,1 2,2' \"$f.PCX\"");
    EXPECT_EQ(written_as(dir, edited, 8, magick.painted_channels), static_cast<int>(edited.size()));
    expect_entries(dir, edited, false, painted);
}

INSTANTIATE_TEST_SUITE_P(Freedoom, MagickPaintPrograms,
                         ::testing::Values(Magick{"ImageMagick", "/usr/bin/convert", "imagemagick", "/usr/bin/convert", 1, 4},
                                           Magick{"GraphicsMagick", "/usr/bin/gm", "graphicsmagick",
                                                  "/usr/bin/gm convert", 0, 3}),
                         [](const ::testing::TestParamInfo<Magick>& info) { return std::string(info.param.name); });

// netpbm writes images of 16 colours or fewer in planes of 1 bit, and can
// write them packed; a pasted square is painted.
TEST_F(FreedoomPaintPrograms, NetpbmResavesAndPaints) {
    REQUIRE_TOOL("test -x /usr/bin/ppmtopcx", "/usr/bin/ppmtopcx", "netpbm");
    const std::vector<Sample> samples = sample();
    for (const bool packed : {false, true}) {
        ScratchDir dir;
        run_program(dir, samples,
                    std::string("/usr/bin/pcxtoppm -quiet \"$from/$f.PCX\" | /usr/bin/ppmtopcx -quiet ") +
                        (packed ? "-packed" : "") + " > \"$f.PCX\"");
        if (packed)
            EXPECT_GT(written_as(dir, samples, 4, 1) + written_as(dir, samples, 2, 1), 0);
        else
            EXPECT_GT(written_as(dir, samples, 1, 4) + written_as(dir, samples, 1, 3), 0);
        expect_entries(dir, samples, false);
    }
    const std::vector<Sample> edited = paintable(samples);
    const Painted painted = paint_plan(edited);
    ScratchDir dir;
    run_program(dir, edited,
                "/usr/bin/ppmmake -quiet " + rgb_text(painted.index, "rgb:%02x/%02x/%02x") +
                    " 2 2 > square.ppm && /usr/bin/pcxtoppm -quiet \"$from/$f.PCX\" > image.ppm && "
                    "/usr/bin/pnmpaste -quiet square.ppm 1 1 image.ppm | /usr/bin/ppmtopcx -quiet > \"$f.PCX\" && "
                    "rm square.ppm image.ppm");
    expect_entries(dir, edited, false, painted);
}

}  // namespace
