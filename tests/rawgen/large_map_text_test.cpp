// Map texts larger than the pieces rawgen converts them in: what the run
// shows, its status and the raw entry file are those of the whole text's
// conversion, on one core and on more, whatever the text holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rawgen/map_conversion.h"
#include "rawgen/map_pieces.h"
#include "tests/rawgen/rawgen_fixtures.h"
#include "tests/support/core_runs.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"

namespace {

using namespace rawgen_test;

const std::string kThing = "   -32,     64,     90,     1, 0000000000000111\r\n";
const std::string kVertex = "     1,      2\r\n";
constexpr int kThings = 3000;  // 48-byte lines: a section of three pieces

std::string things(int count, int bad_at = -1) {
    std::string text = "[THINGS] FORMAT: X, Y, ANGLE, TYPE, ATTRIBUTES\r\n";
    for (int i = 0; i < count; ++i) text += i == bad_at ? std::string("1,2,3\r\n") : kThing;
    return text;
}

std::string vertexes(int count, int bad_at = -1) {
    std::string text = "[VERTEXES] FORMAT: X, Y\r\n";
    for (int i = 0; i < count; ++i) text += i == bad_at ? std::string("7\r\n") : kVertex;
    return text;
}

const std::string kLinedefs =
    "[LINEDEFS] FORMAT: FROM VERTEX, TO VERTEX, ATTRIBUTES, TYPE, TAG, RIGHT SIDEDEF, LEFT SIDEDEF\r\n"
    "     0,      1, 0000000000011101,      0,      0,      0,     -1\r\n\r\n";

// What rawgen shows and leaves for the text converted whole.
RunOutcome whole_outcome(const std::string& text) {
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    const wad::rawgen::ConversionResult whole = wad::rawgen::convert_map_text(bytes, "M.MAP");
    RunOutcome expected;
    expected.result.out = kStart + "Converting M.MAP... ";
    for (const auto& line : whole.lines) expected.result.out += line.text;
    if (whole.failure) expected.result.out += whole.failure->message() + "\n";
    expected.result.out += "Converting N.MUS... Wrote 4 bytes.\n";
    const bool kept = whole.converted && !whole.failure;
    expected.result.status = kept ? 0 : 1;
    expected.files = {{"M.DRI", kept ? std::string(whole.data.begin(), whole.data.end()) : "old"},
                      {"M.MAP", text},
                      {"N.DRI", std::string("n\0\0\0", 4)},
                      {"N.MUS", "n"}};
    return expected;
}

RunOutcome rawgen_outcome(const std::string& text, const CoreSet& cores) {
    ScratchDir dir;
    dir.write("M.DRI", "old");
    dir.write("M.MAP", text);
    dir.write("N.MUS", "n");
    RunOptions options;
    options.prefix = cores.prefix;
    RunOutcome outcome;
    outcome.result = run_rawgen(dir.path(), "Y\n", options);
    for (const std::string& name : dir.names()) outcome.files.emplace_back(name, dir.read(name));
    return outcome;
}

// A scanning error late in a section of many pieces names the line of the
// whole text, and nothing of the map is kept.
TEST(LargeMapText, AnErrorLateInALongSectionNamesTheWholeTextsLine) {
    const std::string text = kLinedefs + things(kThings, kThings - 10) + "[END]\r\n";
    ASSERT_GT(text.size(), 2 * wad::rawgen::MapPieces::kPieceBytes);
    // LINEDEFS takes lines 1-3, the THINGS header line 4: record 2990 after it is line 2995.
    const std::string shown = "Converting M.MAP... \nLINEDEFS : 14 bytes\n"
                              "Error in scanning data string in M.MAP, line 2995\n1,2,3\r\n\n";
    const RunOutcome expected = whole_outcome(text);
    EXPECT_EQ(expected.result.out, kStart + shown + "Converting N.MUS... Wrote 4 bytes.\n");
    expect_same_outcome(rawgen_outcome(text, one_core()), expected, "one core");
    for (const CoreSet& cores : core_sets_beside_one())
        expect_same_outcome(rawgen_outcome(text, cores), expected, cores.name);
}

// Texts cut into many pieces, converted or refused, and those that cannot be
// cut (which are converted whole after the pieces before): each shows and
// leaves what the whole conversion does.
TEST(LargeMapText, EveryTextAsItsWholeConversion) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"sections of many pieces", things(kThings) + kLinedefs + vertexes(6000) + "[END]\r\n"},
        {"a byte-order mark and LF line ends", "\xEF\xBB\xBF" + things(kThings) + "[END]\n"},
        {"an error late in a later section", things(kThings) + vertexes(6000, 5990) + "[END]\r\n"},
        {"a section twice", things(kThings) + kLinedefs + things(kThings / 2) + "[END]\r\n"},
        {"no [END]", things(kThings) + vertexes(200)},
        {"a line that is no header, late", things(kThings) + "[BOGUS]\r\n" + vertexes(2) + "[END]\r\n"},
        {"a line longer than the converter reads at once",
         things(kThings) + vertexes(10) + std::string(600, ' ') + "\r\n" + vertexes(10) + "[END]\r\n"},
        {"a record line longer than that, late", things(kThings) + "     1,      2" + std::string(600, ' ') + "\r\n[END]\r\n"},
        // The converter reads the line's last part as a line of its own: "[END]".
        {"a long line whose later part begins with '['",
         things(kThings) + std::string(499, ' ') + "[END]\r\n" + vertexes(10) + "[END]\r\n"},
        {"text after [END]", things(kThings) + "[END]\r\n" + vertexes(5000)},
        {"CR line ends alone", [] {
             std::string text = things(kThings) + "[END]\r\n";
             std::erase(text, '\n');
             return text;
         }()},
    };
    for (const Case& c : cases) {
        ASSERT_GT(c.text.size(), wad::rawgen::MapPieces::kPieceBytes) << c.name;
        const RunOutcome expected = whole_outcome(c.text);
        expect_same_outcome(rawgen_outcome(c.text, one_core()), expected, std::string(c.name) + ", one core");
        for (const CoreSet& cores : core_sets_beside_one())
            expect_same_outcome(rawgen_outcome(c.text, cores), expected, std::string(c.name) + ", " + cores.name);
    }
}

}  // namespace
