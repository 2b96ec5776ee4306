// The PNG road on freedoom2.wad: every sprite, patch and flat exported with
// -c -p opens in PIL and in ImageMagick with the entry's indices, the palette
// of wadout.pal (247 cyan), index 247 transparent and a picture's grAb
// offsets, and rawgen turns every PNG back into the entry's pixels and
// offsets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>

#include "tests/support/doom_picture.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"
#include "tests/support/tools.h"
#include "tests/support/wad_reader.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTransparent = 247;

std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// One exported image and what it must hold.
struct Expected {
    std::string file;  // relative to the export directory: "S/TROOA1.PNG"
    std::string entry;
    bool flat = false;
    DecodedImage image;  // pixels -1 where transparent
};

struct Section {
    const char* folder;
    const char* prefix;
    const char* start;
    const char* end;
    bool flats;
};

constexpr Section kSections[] = {{"S", "S_", "S_START", "S_END", false},
                                 {"P", "P_", "P_START", "P_END", false},
                                 {"F", "F_", "F_START", "F_END", true}};

// Exports the three sections once, each into a directory of its own with
// wadout.pal, and keeps what each PNG must hold.
struct PngExport {
    ScratchDir dir;
    ReadWad wad;
    std::string palette;        // wadout.pal's first 768 bytes
    std::string shown_palette;  // as the images show it: 247 cyan
    std::vector<Expected> images;
    std::string failure;
};

PngExport* make_export() {
    auto out = std::make_unique<PngExport>();
    const std::string path = freedoom_path("freedoom2.wad");
    if (path.empty()) return nullptr;
    out->wad = read_wad_file(path);
    std::string playpal;
    for (const auto& record : out->wad.records)
        if (record.name == "PLAYPAL") playpal = out->wad.data(record);
    out->palette = playpal.substr(0, 768);
    out->shown_palette = shown_palette(out->palette, false);
    for (const Section& section : kSections) {
        const std::string folder = out->dir / section.folder;
        fs::create_directory(folder);
        write_file(folder + "/wadout.pal", playpal);
        const auto result = run_wadout(folder, {"-q", "-m", "-c", "-p", path, section.prefix});
        // Under -q only entries refused for sharing a file with an entry of
        // another name are named (VILE[1, VILE\1, VILE]1); they make the
        // status 1, anything else is a failure.
        std::istringstream lines(result.out);
        for (std::string line; std::getline(lines, line);)
            if (!line.starts_with("Entry ") || line.find(" not written: ") == std::string::npos)
                out->failure += line + "\n";
        if (result.status != (result.out.empty() ? 0 : 1)) out->failure += result.out.substr(0, 2000);
        // A later entry of the same name replaces the earlier one's files; one
        // of another name is refused, the first one's files stay.
        std::map<std::string, ReadRecord> entries;
        bool inside = false;
        for (const auto& record : out->wad.records) {
            if (record.name == section.start) inside = true;
            else if (record.name == section.end) inside = false;
            else if (inside && record.size > 0) {
                const auto [at, added] = entries.try_emplace(file_base(record.name), record);
                if (!added && at->second.name == record.name) at->second = record;
            }
        }
        for (const auto& [base, record] : entries) {
            Expected expected{std::string(section.folder) + "/" + base + ".PNG", record.name, section.flats, {}};
            const std::string data = out->wad.data(record);
            if (section.flats) {
                expected.image.width = expected.image.height = 64;
                for (unsigned char value : data.substr(0, 4096)) expected.image.pixels.push_back(value);
            } else {
                const auto picture = decode_doom_picture(data);
                if (!picture || picture->width > 320 || picture->height > 200) continue;  // written raw
                expected.image = *picture;
            }
            for (int& value : expected.image.pixels)
                if (value < 0) value = kTransparent;
            out->images.push_back(std::move(expected));
        }
    }
    return out.release();
}

class Freedoom2PngRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() { exported_ = make_export(); }
    static void TearDownTestSuite() {
        delete exported_;
        exported_ = nullptr;
    }
    void SetUp() override {
        if (!exported_) {
            if (std::getenv("CI")) FAIL() << "freedoom2.wad is missing on CI";
            GTEST_SKIP() << "freedoom2.wad is not installed (Debian package freedoom)";
        }
        ASSERT_EQ(exported_->failure, "");
        ASSERT_GT(exported_->images.size(), 2000u);
    }
    static PngExport* exported_;
};

PngExport* Freedoom2PngRoad::exported_ = nullptr;

// One python run checks every file: mode, size, palette, transparency,
// indices, and the grAb chunk read from the file's own chunks.
constexpr const char* kPilCheck = R"(
import struct, sys
from PIL import Image
palette = list(bytes.fromhex(sys.argv[2]))
checked, errors = 0, []
for line in open(sys.argv[1]):
    name, width, height, left, top, flat, pixels = line.split()
    image = Image.open(name)
    what = []
    if image.mode != 'P': what.append('mode ' + image.mode)
    if image.size != (int(width), int(height)): what.append('size %r' % (image.size,))
    if image.getpalette()[:768] != palette: what.append('palette')
    if image.info.get('transparency') != 247: what.append('transparency %r' % image.info.get('transparency'))
    if image.tobytes() != bytes.fromhex(pixels): what.append('indices')
    data, at, grab = open(name, 'rb').read(), 8, None
    while at + 8 <= len(data):
        length, = struct.unpack('>I', data[at:at + 4])
        if data[at + 4:at + 8] == b'grAb': grab = struct.unpack('>ii', data[at + 8:at + 16])
        at += 12 + length
    if grab != (None if flat == '1' else (int(left), int(top))): what.append('grAb %r' % (grab,))
    if what: errors.append(name + ': ' + ', '.join(what))
    checked += 1
print(checked)
print('\n'.join(errors[:20]))
)";

TEST_F(Freedoom2PngRoad, PilReadsEveryImageExactly) {
    REQUIRE_PIL();
    const PngExport& out = *exported_;
    std::string manifest;
    for (const Expected& e : out.images) {
        std::string indices;
        for (int value : e.image.pixels) indices += static_cast<char>(value);
        manifest += e.file + " " + std::to_string(e.image.width) + " " + std::to_string(e.image.height) + " " +
                    std::to_string(e.image.left) + " " + std::to_string(e.image.top) + " " + (e.flat ? "1" : "0") + " " +
                    hex(indices) + "\n";
    }
    out.dir.write("manifest.txt", manifest);
    out.dir.write("check.py", kPilCheck);
    const auto result = run_in(out.dir.path(), "/usr/bin/python3", {"check.py", "manifest.txt", hex(out.shown_palette)});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, std::to_string(out.images.size()) + "\n\n");
}

// ImageMagick sees an indexed image of 256 colours whose pixels are the
// palette's colours, index 247 fully transparent.
TEST_F(Freedoom2PngRoad, ImageMagickReadsEveryImageExactly) {
    REQUIRE_TOOL("test -x /usr/bin/convert && test -x /usr/bin/identify", "ImageMagick", "imagemagick");
    const PngExport& out = *exported_;
    for (const Section& section : kSections) {
        SCOPED_TRACE(section.folder);
        std::vector<const Expected*> images;
        std::vector<std::string> files;
        for (const Expected& e : out.images)
            if (e.file.compare(0, 2, std::string(section.folder) + "/") == 0) {
                images.push_back(&e);
                files.push_back(e.file.substr(2));
            }
        std::vector<std::string> identify_args{"-format", "%w %h %[png:IHDR.color_type] %[png:PLTE.number_colors]\\n"};
        identify_args.insert(identify_args.end(), files.begin(), files.end());
        const auto identified = run_in(out.dir / section.folder, "/usr/bin/identify", identify_args);
        ASSERT_EQ(identified.status, 0) << identified.err.substr(0, 2000);
        std::vector<std::string> convert_args = files;
        convert_args.push_back("rgba:all.rgba");
        const auto converted = run_in(out.dir / section.folder, "/usr/bin/convert", convert_args);
        ASSERT_EQ(converted.status, 0) << converted.err.substr(0, 2000);
        const std::string rgba = read_file(out.dir / section.folder + "/all.rgba");

        std::istringstream lines(identified.out);
        std::size_t at = 0;
        for (const Expected* e : images) {
            std::string line;
            std::getline(lines, line);
            EXPECT_EQ(line, std::to_string(e->image.width) + " " + std::to_string(e->image.height) + " 3 (Indexed) 256")
                << e->file;
            const std::size_t pixels = e->image.pixels.size();
            ASSERT_LE(at + 4 * pixels, rgba.size()) << e->file;
            std::size_t wrong = 0;
            for (std::size_t p = 0; p < pixels; ++p, at += 4) {
                const int index = e->image.pixels[p];
                const bool clear = index == kTransparent;
                const bool alpha_right = static_cast<unsigned char>(rgba[at + 3]) == (clear ? 0 : 255);
                const bool colour_right = clear || rgba.compare(at, 3, out.palette, 3 * static_cast<std::size_t>(index), 3) == 0;
                if (!alpha_right || !colour_right) ++wrong;
            }
            EXPECT_EQ(wrong, 0u) << e->file;
        }
        EXPECT_EQ(at, rgba.size());
    }
}

// Same size, offsets and pixels; an opaque pixel of index 247 comes back
// transparent, as on the PCX road.
TEST_F(Freedoom2PngRoad, RawgenTurnsEveryImageBackIntoItsEntry) {
    const PngExport& out = *exported_;
    for (const Section& section : kSections) {
        const auto result = run_rawgen(out.dir / section.folder);
        ASSERT_EQ(result.status, 0) << result.out.substr(0, 4000);
    }
    for (const Expected& e : out.images) {
        const std::string dri = read_file(out.dir / (e.file.substr(0, e.file.size() - 4) + ".DRI"));
        if (e.flat) {
            std::string want;
            for (int value : e.image.pixels) want += static_cast<char>(value);
            EXPECT_EQ(dri, want) << e.file;
            continue;
        }
        const auto back = decode_doom_picture(dri);
        ASSERT_TRUE(back) << e.file;
        EXPECT_EQ(dri.size() % 4, 0u) << e.file;
        ASSERT_EQ(std::tie(back->width, back->height, back->left, back->top),
                  std::tie(e.image.width, e.image.height, e.image.left, e.image.top))
            << e.file;
        std::vector<int> want = e.image.pixels;
        for (int& value : want)
            if (value == kTransparent) value = -1;
        EXPECT_EQ(back->pixels, want) << e.file;
    }
}

// A sprite exported as PCX (and painted), then again as PNG into the same
// directory: rawgen refuses both, naming each other, and leaves no raw entry
// file, so the painted one is not replaced by the later export.
TEST(Freedoom2PngRoadOneName, APaintedPcxBesideALaterPngIsNotReplaced) {
    REQUIRE_FREEDOOM(path, "freedoom2.wad");
    ScratchDir dir;
    ASSERT_EQ(run_wadout(dir.path(), {"-q", path, "PLAYPAL:WADOUT"}).status, 0);
    fs::rename(dir / "WADOUT.DRI", dir / "wadout.pal");
    ASSERT_EQ(run_wadout(dir.path(), {"-q", "-c", path, "TROOA1"}).status, 0);
    ASSERT_EQ(run_wadout(dir.path(), {"-q", "-c", "-p", path, "TROOA1"}).status, 0);
    const auto result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("Converting TROOA1.PCX... Can't convert TROOA1.PCX: TROOA1.PNG would write TROOA1.DRI "
                              "too (keep one of them).\n"
                              "Converting TROOA1.PNG... Can't convert TROOA1.PNG: TROOA1.PCX would write TROOA1.DRI "
                              "too (keep one of them).\n"),
              std::string::npos)
        << result.out;
    EXPECT_FALSE(dir.exists("TROOA1.DRI"));
}

}  // namespace
