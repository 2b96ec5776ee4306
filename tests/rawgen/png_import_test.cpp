// PNG images back into pictures and flats: picture by the picture header
// file or the grAb chunk (the header file wins, and a difference is said),
// else a 64 x 64 flat or a picture at offsets 0, 0; indices
// kept when the palette is the exporter's, colours mapped to wadout.pal
// otherwise; damaged and unsupported files refused with the reason while the
// walk goes on.
#include <gtest/gtest.h>

#include "tests/rawgen/rawgen_fixtures.h"
#include "tests/support/doom_picture.h"
#include "tests/support/png_builder.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"

namespace {

using namespace rawgen_test;

// The game's palette of these tests: no entry is cyan.
std::string game_palette() {
    // Packs 256 RGB triples into 768 bytes: entry i is red i, green 255 - i, blue 7i modulo 256.
    // Red equals the index, so no two entries are alike and an exact colour match has one answer.
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += {static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i * 7)};
    return bytes;
}

// As the exporter writes it: entry 247 cyan.
std::string exported_palette() { return shown_palette(game_palette(), false); }

// The three RGB bytes of one entry, so colour(10) is 10, 245, 70.
std::string colour(int index) { return game_palette().substr(3 * static_cast<std::size_t>(index), 3); }

// A grAb body is two big-endian 32-bit numbers in two's complement. The mask drops the sign bits
// above 32 where unsigned long is 64 bits wide: -5 goes in as FFFFFFFB.
std::string grab(int left, int top) {
    return u32be(static_cast<unsigned long>(left) & 0xFFFFFFFF) + u32be(static_cast<unsigned long>(top) & 0xFFFFFFFF);
}

// Builds a tRNS body that ends at the transparent entry, so index 3 gives FF FF FF 00. By the PNG
// standard the palette entries past the end of tRNS are opaque, so exactly one index is clear.
std::string transparent_at(int index) {
    std::string alpha(static_cast<std::size_t>(index) + 1, '\xFF');
    alpha[static_cast<std::size_t>(index)] = '\0';
    return alpha;
}

// One sample per pixel, row by row. PLTE is pushed before tRNS because the PNG standard demands
// that order, and an empty alpha string leaves tRNS out altogether, which the cyan case without
// wadout.pal relies on.
PngSpec indexed(int width, int height, const std::vector<unsigned>& indices, const std::string& palette = exported_palette(),
                const std::string& alpha = transparent_at(247)) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.samples = indices;
    spec.before_image.push_back({"PLTE", palette});
    if (!alpha.empty()) spec.before_image.push_back({"tRNS", alpha});
    return spec;
}

// Works on its own copy of the spec and puts grAb ahead of the chunks already queued, PLTE
// included.
PngSpec with_grab(PngSpec spec, int left, int top) {
    spec.before_image.insert(spec.before_image.begin(), {"grAb", grab(left, top)});
    return spec;
}

// The picture data the PCX test of the same 3 x 1 picture expects.
const std::string kThreeByOne = u16le(3) + u16le(1) + u16le(0xFFFB) + u16le(0) + u32le(20) + u32le(26) + u32le(27) +
                                bytes({0, 1, 1, 1, 1, 255, 255, 0, 1, 2, 2, 2, 255, 0, 0, 0});

TEST(PngImport, PictureByHeaderFileOrGrabChunkFlatOtherwise) {
    std::vector<unsigned> flat_pixels(4096);
    // 7 is odd, so each run of 256 pixels holds every index once. That includes 247 (pixel 145:
    // 1015 - 768), the index that would be transparent in a picture.
    for (std::size_t i = 0; i < flat_pixels.size(); ++i) flat_pixels[i] = static_cast<unsigned>(i * 7 % 256);
    ScratchDir dir;
    dir.write("F.PNG", build_png(indexed(64, 64, flat_pixels)));
    dir.write("G.png", build_png(with_grab(indexed(3, 1, {1, 247, 2}), -5, 0)));
    // The chunk and the header file disagree on purpose here, while Q below carries both with
    // equal offsets and must convert without a remark.
    dir.write("H.Png", build_png(with_grab(indexed(3, 1, {1, 247, 2}), 9, 9)));
    dir.write("H.dgh", "3,1,-5,0\r\n");
    dir.write("P.PNG", build_png(indexed(3, 1, {1, 247, 2})));
    dir.write("P.DGH", "3,1,-5,0\r\n");
    // A picture header file saved with a UTF-8 byte-order mark.
    dir.write("Q.PNG", build_png(with_grab(indexed(3, 1, {1, 247, 2}), -5, 0)));
    // The literal is split after \xBF because a hex escape runs on through following hex digits
    // and would swallow the 3.
    dir.write("Q.dgh", "\xEF\xBB\xBF" "3,1,-5,0\r\n");
    // Neither: a picture at offsets 0, 0 unless it is 64 x 64.
    dir.write("Z.PNG", build_png(indexed(3, 1, {1, 247, 2})));
    const RunResult result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kStart + "Converting F.PNG... Wrote 4096 bytes.\n" + "Converting G.png... Wrote 36 bytes.\n" +
                              "Converting H.Png... The picture header file's offsets -5, 0 are taken, not the grAb "
                              "chunk's 9, 9. Wrote 36 bytes.\n" +
                              "Converting P.PNG... Wrote 36 bytes.\n" + "Converting Q.PNG... Wrote 36 bytes.\n" +
                              "Converting Z.PNG... No picture header file and no grAb chunk: a picture at offsets 0, "
                              "0. Wrote 36 bytes.\n");
    // Each index is narrowed to one byte, and the flat must be these 4096 bytes with no header.
    EXPECT_EQ(dir.read("F.DRI"), std::string(flat_pixels.begin(), flat_pixels.end()));  // 247 stays in a flat
    for (const char* name : {"G.DRI", "H.DRI", "P.DRI", "Q.DRI"}) EXPECT_EQ(dir.read(name), kThreeByOne) << name;
    // Bytes 4 and 5 hold the left offset, FFFB in the shared constant. Setting them to 0 gives the
    // default origin, and all the other bytes must stay the same.
    std::string at_origin = kThreeByOne;
    at_origin.replace(4, 2, u16le(0));
    EXPECT_EQ(dir.read("Z.DRI"), at_origin);
}

// One table row: the image to convert, and the pixels that decoding the written .DRI must give.
struct Painted {
    const char* file;
    PngSpec spec;
    std::vector<int> want;  // -1 for transparent
    std::string note;       // what the Converting line says before "Wrote"
};

// Makes an image one row high from 4-byte RGBA strings. At 16 bits each value is multiplied by
// 257, which repeats the byte (7F becomes 7F7F) and so keeps the colour exact; those images are
// interlaced too, so one case covers both paths.
PngSpec rgba(const std::vector<std::string>& pixels, int bit_depth = 8) {
    PngSpec spec;
    spec.width = static_cast<int>(pixels.size());
    spec.height = 1;
    spec.colour_type = 6;
    spec.bit_depth = bit_depth;
    spec.interlaced = bit_depth == 16;
    for (const std::string& pixel : pixels)
        for (unsigned char value : pixel) spec.samples.push_back(bit_depth == 16 ? value * 257u : value);
    return spec;
}

// Entry i holds colour(255 - i), so an index taken over unmapped shows up as a wrong pixel.
std::string reversed_palette() {
    std::string bytes;
    for (int i = 255; i >= 0; --i) bytes += colour(i);
    return bytes;
}

TEST(PngImport, OtherImagesAreMappedByColourToThePaletteFile) {
    const std::string opaque = "\xFF";
    // Red goes from 30 to 31, giving 31, 225, 210. No entry matches that exactly; entry 30 is one
    // step away, while entry 31 differs in green by 1 and in blue by 7.
    std::string near_30 = colour(30);
    near_30[0] = static_cast<char>(near_30[0] + 1);
    // The length is given because the first byte is NUL, and without it the string would come out
    // empty.
    const std::string cyan("\x00\xFF\xFF", 3);
    // Alpha 7F is transparent and 80 opaque, and opaque cyan is transparent as well. The note
    // counts pixels, not distinct colours: DEEP has the same near colour twice and reports 2. In
    // OWN, index 247 is ordinary and maps to 255 - 247 = 8.
    const std::vector<Painted> cases = {
        {"RGBA.PNG", with_grab(rgba({colour(10) + opaque, colour(20) + std::string(1, '\x7F'), cyan + opaque,
                                     near_30 + opaque, colour(20) + "\x80"}), -5, 0),
         {10, -1, -1, 30, 20}, "1 pixel took a nearest colour. "},
        {"DEEP.PNG", with_grab(rgba({colour(200) + opaque, near_30 + opaque, near_30 + opaque}, 16), 0, 0),
         {200, 30, 30}, "2 pixels took a nearest colour. "},
        {"OWN.PNG", with_grab(indexed(4, 1, {0, 1, 2, 247}, reversed_palette(), std::string("\xFF\xFF\x00", 3)), 0, 0),
         {255, 254, -1, 8}, ""},
        // The exporter's palette, but index 3 made transparent by an editor.
        {"CLEAR.PNG", with_grab(indexed(3, 1, {3, 4, 247}, exported_palette(), std::string("\xFF\xFF\xFF\x00", 4)), 0, 0),
         {-1, 4, -1}, ""},
    };
    ScratchDir dir;
    // The file is longer than one palette, and the expected indices all come from its first 768
    // bytes.
    dir.write("wadout.pal", game_palette() + std::string(10000, '\0'));
    for (const Painted& test : cases) dir.write(test.file, build_png(test.spec));
    const RunResult result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 0) << result.out;
    for (const Painted& test : cases) {
        const std::string base = std::string(test.file).substr(0, std::string(test.file).find('.'));
        const std::string dri = dir.read(base + ".DRI");
        const auto picture = decode_doom_picture(dri);
        ASSERT_TRUE(picture) << test.file;
        EXPECT_EQ(picture->pixels, test.want) << test.file;
    }
    // Sorted walk: CLEAR, DEEP, OWN, RGBA.
    std::string sorted = kStart;
    // These are positions in the table above, put in file name order. A case added or renamed
    // there needs this list changed too.
    for (const int i : {3, 1, 2, 0}) {
        const std::string file = cases[static_cast<std::size_t>(i)].file;
        sorted += "Converting " + file + "... " + cases[static_cast<std::size_t>(i)].note + "Wrote " +
                  std::to_string(dir.read(file.substr(0, file.find('.')) + ".DRI").size()) + " bytes.\n";
    }
    EXPECT_EQ(result.out, sorted);
}

TEST(PngImport, WithoutThePaletteFileOnlyIndicesOf256ColoursAreKept) {
    ScratchDir dir;
    // Entry 247 is not cyan in this palette, but it is the transparent one, so the indices are
    // kept and the result is the usual 36 bytes.
    dir.write("A.PNG", build_png(with_grab(indexed(3, 1, {1, 247, 2}, game_palette()), -5, 0)));
    // The colour is exactly entry 1 of the game's palette, yet the file is refused: with no
    // wadout.pal there is nothing to look it up in.
    dir.write("B.PNG", build_png(with_grab(rgba({colour(1) + "\xFF"}), 0, 0)));
    dir.write("C.PNG", build_png(with_grab(indexed(2, 1, {1, 2}, game_palette().substr(0, 48)), 0, 0)));
    dir.write("D.PNG", build_png(with_grab(indexed(2, 1, {1, 2}, exported_palette(), transparent_at(3)), 0, 0)));
    std::string cyan_at_9 = game_palette();
    // Entry 9 starts at byte 27. The image is then built without tRNS, so the misplaced cyan alone
    // is the ground for refusal.
    cyan_at_9.replace(27, 3, std::string("\x00\xFF\xFF", 3));
    dir.write("E.PNG", build_png(with_grab(indexed(2, 1, {1, 2}, cyan_at_9, ""), 0, 0)));
    const RunResult result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kStart + "Converting A.PNG... Wrote 36 bytes.\n" +
                              "Converting B.PNG... Can't convert PNG file. (grey or true colour without wadout.pal)\n" +
                              "Converting C.PNG... Can't convert PNG file. (16 colours without wadout.pal)\n" +
                              "Converting D.PNG... Can't convert PNG file. (transparent index 3, not 247, without "
                              "wadout.pal)\n" +
                              "Converting E.PNG... Can't convert PNG file. (cyan at index 9, not 247, without "
                              "wadout.pal)\n");
    EXPECT_EQ(dir.read("A.DRI"), kThreeByOne);
    for (const char* name : {"B.DRI", "C.DRI", "D.DRI", "E.DRI"}) EXPECT_FALSE(dir.exists(name)) << name;
}

TEST(PngImport, DamagedAndUnsupportedFilesAreRefusedWithTheReasonAndTheWalkGoesOn) {
    const std::string good = build_png(indexed(3, 1, {1, 247, 2}));
    std::string bad_crc = good;
    // The closing IEND chunk takes 12 bytes, so the 13th from the end is the last byte of the IDAT
    // checksum. Flipping one bit there leaves the image data itself intact.
    bad_crc[good.size() - 13] ^= 1;
    // Base names and reasons in the order of the walk, since the expected console text is joined
    // from them in sequence.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"A", "not a PNG file"},
        {"B", "the file ends early"},
        {"C", "IDAT: CRC error"},
        {"E", "321 x 1 pixels, more than 320 x 200"},
        {"F", "grAb offsets 40000, 0 beyond 16 bits"},
        {"G", "not a PNG file"},
    };
    ScratchDir dir;
    dir.write("A.PNG", "GIF89a, a picture of another kind");
    // Output from an earlier run: a refused source must leave it as it was.
    dir.write("A.DRI", "kept");
    // Cuts off IEND and the last 8 bytes of IDAT, its checksum among them.
    dir.write("B.PNG", good.substr(0, good.size() - 20));
    dir.write("B.DGH", "3,1,0,0\r\n");
    dir.write("C.PNG", bad_crc);
    dir.write("C.DGH", "3,1,0,0\r\n");
    // One pixel wider than the 320 allowed, with a matching header file, so the size is the only
    // thing wrong.
    dir.write("E.PNG", build_png(indexed(321, 1, std::vector<unsigned>(321, 1))));
    dir.write("E.DGH", "321,1,0,0\r\n");
    // 40000 fits the chunk's 32-bit field but not a picture's signed 16-bit offset, which ends at
    // 32767.
    dir.write("F.PNG", build_png(with_grab(indexed(3, 1, {1, 247, 2}), 40000, 0)));
    dir.write("G.PNG", "");
    // A valid file last in the walk shows that the refusals before it stop nothing, though the
    // exit status is still 1.
    dir.write("Z.PNG", good);
    dir.write("Z.DGH", "3,1,-5,0\r\n");
    const RunResult result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 1);
    std::string want = kStart;
    for (const auto& [base, why] : cases) want += "Converting " + base + ".PNG... Can't convert PNG file. (" + why + ")\n";
    EXPECT_EQ(result.out, want + "Converting Z.PNG... Wrote 36 bytes.\n");
    EXPECT_EQ(dir.read("A.DRI"), "kept");
    for (const char* name : {"B.DRI", "C.DRI", "E.DRI", "F.DRI", "G.DRI"}) EXPECT_FALSE(dir.exists(name)) << name;
    EXPECT_EQ(dir.read("Z.DRI"), kThreeByOne);
}

}  // namespace
