// The converters as a library: bytes in, the raw entry's bytes and the
// console text out, with nothing read or written on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rawgen/converters.h"

namespace {

using wad::rawgen::ConversionContext;
using wad::rawgen::ConversionResult;
using wad::rawgen::InputKind;

std::vector<std::uint8_t> bytes_of(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

std::string text_of(const ConversionResult& result) {
    std::string text;
    for (const auto& line : result.lines) text += line.text;
    return text;
}

struct Case {
    const char* what;
    InputKind kind;
    std::string input;
    bool converted;
    std::string text;     // the lines, then the closing text
    std::size_t size;     // of the data
};

// A MIDI file of one empty track: 26 bytes.
const std::string kMidi = std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xFF\x2F\0", 26);

TEST(Converters, EachKindGivesItsDataAndText) {
    const std::string map_text =
        "[THINGS]\r\n1,2,3,4,0\r\n[END]\r\n";
    const std::vector<Case> cases = {
        {"MUS padded to four bytes", InputKind::Mus, "MUS\x1a\x01", true, "Wrote 8 bytes.\n", 8},
        {"WAV shorter than its header", InputKind::Wav, "RIFF", false,
         "Can't convert a.map: 4 bytes, shorter than a WAV header (44 bytes).\n", 0},
        {"PCX that is no image", InputKind::Pcx, std::string(200, 'x'), false, "", 0},
        {"map text: one THINGS record", InputKind::Map, map_text, true, "\nTHINGS : 10 bytes\n", 90},
        {"map text without [END]", InputKind::Map, "[THINGS]\r\n[VERTEXES]\r\n", false,
         "\nTHINGS : 0 bytes\nMap file a.map ends before [END].\n", 80},
        {"MIDI kept as it is, unpadded", InputKind::Midi, kMidi, true, "Wrote 26 bytes.\n", 26},
        {"MIDI without tracks", InputKind::Midi, kMidi.substr(0, 11) + std::string(1, '\0') + kMidi.substr(12, 2),
         false, "Can't convert a.map: no tracks.\n", 0},
    };
    for (const Case& c : cases) {
        ConversionContext context;
        context.file_name = "a.map";
        const ConversionResult result = wad::rawgen::convert(c.kind, bytes_of(c.input), context);
        EXPECT_EQ(result.converted, c.converted) << c.what;
        EXPECT_FALSE(result.failure) << c.what;
        if (c.kind != InputKind::Pcx) EXPECT_EQ(text_of(result) + result.closing, c.text) << c.what;
        else EXPECT_TRUE(text_of(result).starts_with("Can't convert PCX file. (")) << c.what;
        EXPECT_EQ(result.data.size(), c.size) << c.what;
    }
}

// With the context's midi_to_mus (rawgen -m) a MIDI file becomes MUS: the
// 16-byte header, the score's end event, padded.
TEST(Converters, MidiBecomesMusWhenTheContextSaysSo) {
    ConversionContext context;
    context.file_name = "a.mid";
    context.midi_to_mus = true;
    const auto result = wad::rawgen::convert(InputKind::Midi, bytes_of(kMidi), context);
    EXPECT_TRUE(result.converted);
    EXPECT_EQ(result.closing, "Wrote 20 bytes.\n");
    ASSERT_EQ(result.data.size(), 20u);
    EXPECT_EQ(std::string(result.data.begin(), result.data.begin() + 4), "MUS\x1A");
    EXPECT_EQ(result.data[16], 0x60);
}

// A record line with too few fields fails with the scanning error, after
// the data made before it.
TEST(Converters, AMapLineThatDoesNotScanFailsNamingTheFileAndLine) {
    ConversionContext context;
    context.file_name = "e1m1.map";
    const auto result = wad::rawgen::convert(InputKind::Map, bytes_of("[THINGS]\r\n 1 2\r\n[END]\r\n"), context);
    ASSERT_TRUE(result.failure);
    EXPECT_NE(result.failure->message().find("e1m1.map"), std::string::npos) << result.failure->message();
    EXPECT_FALSE(result.converted);
}

// Texture texts: the patch names come from the context, a new one is
// appended in the result; the entries are exact (not padded); an error names
// the file and line.
TEST(Converters, TextureTextsTakeTheirPatchNamesFromTheContext) {
    ConversionContext context;
    context.file_name = "TEXTURE1.TXT";
    context.patch_names = {"WALL", "DOOR"};
    const auto result = wad::rawgen::convert(InputKind::Texture, bytes_of("T 64 64\n* DOOR 1 2\n* NEW 0 0\n"), context);
    EXPECT_TRUE(result.converted);
    EXPECT_FALSE(result.failure);
    EXPECT_EQ(result.closing, "Wrote 50 bytes.\n");
    ASSERT_EQ(result.data.size(), 50u);
    EXPECT_EQ(result.data[34], 1);  // DOOR
    EXPECT_EQ(result.data[44], 2);  // NEW, appended
    EXPECT_EQ(result.appended_patch_names, (std::vector<std::string>{"NEW"}));

    context.file_name = "PNAMES.TXT";
    const auto pnames = wad::rawgen::convert(InputKind::Pnames, bytes_of("A\r\nB\r\nC\r\n"), context);
    EXPECT_EQ(pnames.data.size(), 28u);
    EXPECT_EQ(pnames.closing, "Wrote 28 bytes.\n");

    context.file_name = "TEXTURE2.TXT";
    const auto failed = wad::rawgen::convert(InputKind::Texture, bytes_of("T 64 64\n"), context);
    ASSERT_TRUE(failed.failure);
    EXPECT_EQ(failed.failure->message(), "TEXTURE2.TXT, line 1: texture T has no patches.");
    EXPECT_FALSE(failed.converted);
}

}  // namespace
