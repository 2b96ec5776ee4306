// PNG images as editors write them back: exported sprites (odd and even
// widths), a 320 x 200 picture and a flat of freedoom2.wad, re-saved and
// painted by PIL, ImageMagick and GraphicsMagick (indexed, RGBA, 16 bits per
// channel, interlaced), convert with rawgen to the entry's pixels and offsets
// as painted. Pixels are compared by colour, since an editor cannot tell
// equal colours of the palette apart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <tuple>

#include "tests/support/doom_picture.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"
#include "tests/support/tools.h"
#include "tests/support/wad_reader.h"

namespace fs = std::filesystem;

namespace {

// Marks a transparent pixel in a flat, whose pixels are plain bytes; decoded pictures use -1
// instead.
constexpr int kTransparent = 247;
constexpr int kPaint = 112;  // the index whose colour the editors paint with
// The painted rectangle: columns 1 to 3, rows 2 and 3.
constexpr int kLeft = 1, kRight = 3, kTop = 2, kBottom = 3;

const char* const kImages[] = {"POSSA1", "TROOA1", "TITLEPIC", "FLOOR0_1"};

enum class Tool { Pil, ImageMagick, GraphicsMagick };

// paint and clear_first change what expected() asks for, while args make the tool do the painting,
// so both halves of a row must agree.
struct Edit {
    const char* name;
    Tool tool;
    bool paint;        // the rectangle painted with index 112's colour
    bool clear_first;  // pixel (0, 0) made transparent
    // The command that writes out from in: PIL scripts get the operation name.
    std::vector<std::string> args;
};

// run_edit replaces PAINT and RECT by the colour and the rectangle, and puts an argument ending in
// a colon in front of the output name: PNG32: gives PNG32:POSSA1.PNG. +antialias turns smoothing
// off, since blended edge colours would not match the colour of index 112.
const Edit kEdits[] = {
    {"pil-resave", Tool::Pil, false, false, {"resave"}},
    {"pil-paint", Tool::Pil, true, false, {"paint"}},
    {"pil-rgba", Tool::Pil, true, true, {"rgba"}},
    {"im-resave", Tool::ImageMagick, false, false, {}},
    {"im-paint", Tool::ImageMagick, true, false, {"+antialias", "-fill", "PAINT", "-draw", "RECT"}},
    {"im-rgba", Tool::ImageMagick, true, false, {"+antialias", "-fill", "PAINT", "-draw", "RECT", "PNG32:"}},
    {"im-deep-interlaced", Tool::ImageMagick, false, false, {"-interlace", "PNG", "PNG64:"}},
    {"gm-resave", Tool::GraphicsMagick, false, false, {}},
    {"gm-paint", Tool::GraphicsMagick, true, false, {"+antialias", "-fill", "PAINT", "-draw", "RECT"}},
    {"gm-rgba", Tool::GraphicsMagick, true, false, {"+antialias", "-fill", "PAINT", "-draw", "RECT", "PNG32:"}},
};

// PIL boxes leave out their right and lower edges, so (1, 2, 4, 4) covers columns 1 to 3 and rows
// 2 and 3. In the indexed image paste takes the palette index itself; for RGBA the script looks up
// its colour, entries 336 to 338 for index 112. resave matches neither branch and is just saved.
constexpr const char* kPilEdit = R"(
import sys
from PIL import Image
operation, source, target, paint = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
image = Image.open(source)
box = (1, 2, 4, 4)
if operation == 'paint':
    image.paste(paint, box)
elif operation == 'rgba':
    rgb = tuple(image.getpalette()[3 * paint:3 * paint + 3])
    image = image.convert('RGBA')
    image.paste(rgb + (255,), box)
    image.putpixel((0, 0), (0, 0, 0, 0))
image.save(target)
)";

struct Original {
    std::string name;
    bool flat = false;
    DecodedImage image;  // -1 where transparent; a flat's 247 stays 247
};

// GoogleTest makes a new fixture for each test, so the images are exported again for each tool,
// and the edits of one test share that export.
class PngEditors : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_FREEDOOM(path, "freedoom2.wad");
        const ReadWad wad = read_wad_file(path);
        std::string list;
        bool flats = false;
        for (const auto& record : wad.records) {
            if (record.name == "PLAYPAL") playpal_ = wad.data(record);
            // Stays true from F_START to F_END, so a wanted name found in between is read as a
            // flat and not decoded as a picture.
            if (record.name == "F_START" || record.name == "F_END") flats = record.name == "F_START";
            for (const char* name : kImages)
                if (record.name == name) {
                    Original original{name, flats, {}};
                    const std::string data = wad.data(record);
                    if (flats) {
                        original.image.width = original.image.height = 64;
                        // Through unsigned char a value from 128 up stays positive and cannot be
                        // mistaken for the -1 of a transparent pixel.
                        for (unsigned char value : data.substr(0, 4096)) original.image.pixels.push_back(value);
                    } else {
                        original.image = decode_doom_picture(data).value();
                    }
                    originals_.push_back(original);
                }
        }
        // One name missing, or one found twice, makes the count differ from the list and ends the
        // test before the export.
        ASSERT_EQ(originals_.size(), std::size(kImages));
        for (const char* name : kImages) list += std::string(name) + "\r\n";
        source_.write("list.txt", list);
        source_.write("wadout.pal", playpal_);
        const auto result = run_wadout(source_.path(), {"-q", "-c", "-p", path, "@list.txt"});
        ASSERT_EQ(result.status, 0) << result.out;
    }

    // Takes three bytes from the first palette of PLAYPAL, 336 to 338 for index 112. The index
    // must not be negative, so callers sort out -1 first.
    std::string colour(int index) const { return playpal_.substr(3 * static_cast<std::size_t>(index), 3); }

    // What the entry must hold after the edit, -1 where transparent.
    std::vector<int> expected(const Original& original, const Edit& edit) const {
        std::vector<int> pixels = original.image.pixels;
        const int width = original.image.width;
        // Pixels run row by row: (3, 3) in a flat 64 wide is 3 * 64 + 3 = 195. The image must be
        // at least 4 x 4 for the rectangle to fit.
        if (edit.paint)
            for (int y = kTop; y <= kBottom; ++y)
                for (int x = kLeft; x <= kRight; ++x) pixels[static_cast<std::size_t>(y * width + x)] = kPaint;
        if (edit.clear_first) pixels[0] = original.flat ? kTransparent : -1;
        return pixels;
    }

    // Same transparency, and the same colour where opaque.
    bool same_by_colour(const Original& original, int got, int want) const {
        const int clear = original.flat ? kTransparent : -1;
        // Transparency is settled before any colour is looked up, as -1 has no palette entry. It
        // also keeps an opaque pixel from passing for a transparent one in a flat merely because
        // index 247 shares its colour.
        if (want == clear || got == clear) return want == got;
        return colour(got) == colour(want);
    }

    void run_edit(const Edit& edit) {
        SCOPED_TRACE(edit.name);
        // A new directory for each edit keeps a DRI file left by one edit from being read as the
        // result of the next.
        ScratchDir dir;
        dir.write("wadout.pal", playpal_);
        dir.write("edit.py", kPilEdit);
        const std::string paint = colour(kPaint);
        char fill[32];
        // Where char is signed, a palette byte from 128 up would print as a negative number
        // without the casts.
        std::snprintf(fill, sizeof fill, "rgb(%d,%d,%d)", static_cast<unsigned char>(paint[0]),
                      static_cast<unsigned char>(paint[1]), static_cast<unsigned char>(paint[2]));
        for (const Original& original : originals_) {
            const std::string in = source_ / (original.name + ".PNG");
            const std::string out = original.name + ".PNG";
            // rawgen later runs in dir, so a picture's .dgh has to lie beside the edited PNG
            // there. The flat is left out, and a picture without the file makes copy_file throw.
            if (!original.flat) fs::copy_file(source_ / (original.name + ".dgh"), dir / (original.name + ".dgh"));
            RunResult result;
            if (edit.tool == Tool::Pil) {
                result = run_in(dir.path(), "/usr/bin/python3",
                                {"edit.py", edit.args[0], in, out, std::to_string(kPaint)});
            } else {
                std::vector<std::string> args;
                if (edit.tool == Tool::GraphicsMagick) args.push_back("convert");
                args.push_back(in);
                std::string prefix;
                for (const std::string& arg : edit.args) {
                    // The prefix is held back until the loop ends because it belongs to the output
                    // name, which comes last. back() needs each argument to be non-empty.
                    if (arg.back() == ':') prefix = arg;
                    else if (arg == "PAINT") args.push_back(fill);
                    else if (arg == "RECT") args.push_back("rectangle 1,2 3,3");
                    else args.push_back(arg);
                }
                args.push_back(prefix + out);
                result = run_in(dir.path(), edit.tool == Tool::ImageMagick ? "/usr/bin/convert" : "/usr/bin/gm", args);
            }
            // A failed ASSERT leaves run_edit only; the loop in the test goes on with the next
            // edit.
            ASSERT_EQ(result.status, 0) << original.name << ": " << result.err;
        }
        // One run converts the whole directory, so it has to wait until all the images have been
        // edited.
        const auto converted = run_rawgen(dir.path());
        ASSERT_EQ(converted.status, 0) << converted.out;
        for (const Original& original : originals_) {
            SCOPED_TRACE(original.name);
            const std::string dri = dir.read(original.name + ".DRI");
            std::vector<int> got;
            if (original.flat) {
                for (unsigned char value : dri) got.push_back(value);
            } else {
                const auto back = decode_doom_picture(dri);
                ASSERT_TRUE(back);
                ASSERT_EQ(std::tie(back->width, back->height, back->left, back->top),
                          std::tie(original.image.width, original.image.height, original.image.left,
                                   original.image.top));
                got = back->pixels;
            }
            const std::vector<int> want = expected(original, edit);
            // The loop below indexes both lists with one counter, so their sizes must match first;
            // for a flat this also demands exactly 4096 bytes.
            ASSERT_EQ(got.size(), want.size());
            std::size_t wrong = 0, first = 0;
            // wrong++ is reached only on a mismatch, so first keeps the earliest one while wrong
            // counts them all: mismatches at 5 and 9 give first 5 and wrong 2.
            for (std::size_t p = 0; p < want.size(); ++p)
                if (!same_by_colour(original, got[p], want[p]) && wrong++ == 0) first = p;
            EXPECT_EQ(wrong, 0u) << "first at pixel " << first << ": " << got[first] << " for " << want[first];
        }
    }

    ScratchDir source_;
    std::string playpal_;
    std::vector<Original> originals_;
};

TEST_F(PngEditors, PilResavesPaintsAndWritesRgba) {
    REQUIRE_PIL();
    for (const Edit& edit : kEdits)
        if (edit.tool == Tool::Pil) run_edit(edit);
}

TEST_F(PngEditors, ImageMagickResavesPaintsAndWritesRgbaOf8And16Bits) {
    REQUIRE_TOOL("test -x /usr/bin/convert", "ImageMagick", "imagemagick");
    for (const Edit& edit : kEdits)
        if (edit.tool == Tool::ImageMagick) run_edit(edit);
}

TEST_F(PngEditors, GraphicsMagickResavesPaintsAndWritesRgba) {
    REQUIRE_TOOL("test -x /usr/bin/gm", "GraphicsMagick", "graphicsmagick");
    for (const Edit& edit : kEdits)
        if (edit.tool == Tool::GraphicsMagick) run_edit(edit);
}

}  // namespace
