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

}  // namespace
