// Reading the importer batch file: right-trim, the ways a list ends, the
// 99-character pieces, field lengths, leading blanks and case.
#include <gtest/gtest.h>

#include "common/failure.h"
#include "tests/wadput/wadput_fixtures.h"
#include "wadput/batch_table.h"

using namespace wad;
using namespace wad::wadput;

namespace {

std::string trimmed(std::string text) {
    right_trim(text);
    return text;
}

TEST(WadputRightTrim, CutsBlanksButNeverTheFirstCharacter) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"A", "A"},
        {" ", " "},                       // only blanks: the first stays
        {"\r\n", "\r"},
        {"   ", " "},
        {"PAL1  \t\r\n", "PAL1"},
        {" PAL1 ", " PAL1"},              // leading blanks stay
        {"AB\x80", "AB"},                 // 0x80 to 0xFF count as blanks
        {"AB\xff\xa0 \x01", "AB"},
        {"\xff\xff", "\xff"},
        {"A!", "A!"},                     // 33 is no blank
        {std::string("A\0", 2), "A"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(trimmed(text), expected) << text;
}

BatchTable table_of(const std::string& batch_text) {
    ScratchDir dir;
    dir.write("b.txt", batch_text);
    auto file = InputFile::open(dir / "b.txt");
    return read_batch_table(*file);
}

std::vector<std::string> lines_of(const std::string& batch_text) {
    std::vector<std::string> lines;
    for (const auto& line : table_of(batch_text)) lines.push_back(line.file + "|" + line.entry);
    return lines;
}

using Lines = std::vector<std::string>;

TEST(WadputBatchTable, WaysTheListEnds) {
    EXPECT_EQ(lines_of(""), Lines{});
    EXPECT_EQ(lines_of("A,B"), Lines{"A|B"});                                  // no final line break
    EXPECT_EQ(lines_of("A,B\r\nC,D\n"), (Lines{"A|B", "C|D"}));
    EXPECT_EQ(lines_of("A,B\n\nC,D\n"), Lines{"A|B"});                          // blank line
    EXPECT_EQ(lines_of("A,B\r\n   \r\nC,D\n"), Lines{"A|B"});                   // blanks only
    EXPECT_EQ(lines_of("A,B\nno comma\nC,D\n"), Lines{"A|B"});
    EXPECT_EQ(lines_of("A,B\n,D\nC,D\n"), Lines{"A|B"});                        // empty FILE
    EXPECT_EQ(lines_of("A,B\n,\nC,\n"), Lines{"A|B"});                          // nothing read after the end
    EXPECT_EQ(lines_of("\nA,B\n"), Lines{});
}

TEST(WadputBatchTable, FieldsKeepLeadingBlanksCaseAndExtraCommas) {
    EXPECT_EQ(lines_of(" PAL1, PLAYPAL\r\n"), Lines{" PAL1| PLAYPAL"});
    EXPECT_EQ(lines_of("pal1 \t,playpal \t\r\n"), Lines{"pal1|playpal"});
    EXPECT_EQ(lines_of("A,B,C\n"), Lines{"A|B,C"});
    EXPECT_EQ(lines_of("E1M1,*\n"), Lines{"E1M1|*"});
    EXPECT_EQ(lines_of("A\x90,B\xff\n"), Lines{"A|B"});
    EXPECT_EQ(lines_of("12345678,ABCDEFGH\n"), Lines{"12345678|ABCDEFGH"});
    EXPECT_EQ(lines_of("A,B\nA,B\n"), (Lines{"A|B", "A|B"}));                  // duplicates kept
    EXPECT_EQ(lines_of(std::string("A,B\0junk\nC,D\n", 13)), (Lines{"A|B", "C|D"}));  // text ends at NUL
}

TEST(WadputBatchTable, LongLinesAreReadInPiecesOf99) {
    // 99 characters make one piece; what follows is a line of its own.
    const std::string first = "A,B" + std::string(96, ' ');
    ASSERT_EQ(first.size(), 99u);
    EXPECT_EQ(lines_of(first + "C,D\n"), (Lines{"A|B", "C|D"}));
    // A piece of exactly 98 characters and its line feed is one line.
    EXPECT_EQ(lines_of("A,B" + std::string(95, ' ') + "\nC,D\n"), (Lines{"A|B", "C|D"}));
    // The rest of a long line with a comma becomes an entry (or a data error).
    EXPECT_EQ(lines_of("A,B" + std::string(96, ' ') + "        \n"), Lines{"A|B"});
    EXPECT_THROW(lines_of("A,B" + std::string(96, ' ') + "C,DDDDDDDDD\n"), Failure);
}

TEST(WadputBatchTable, DataErrors) {
    for (const std::string text : {"PAL1,\n", "PAL1,   \r\n", "123456789,PLAYPAL\n", "PAL1,PLAYPAL12\n",
                                   "A,B\nPAL1,ABCDEFGHI\n",
                                   "A, \t\n"}) {  // the line's trim leaves nothing after the comma
        try {
            table_of(text);
            ADD_FAILURE() << "no failure for " << text;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.message(), "Data error in batch file") << text;
        }
    }
}

TEST(WadputBatchTable, AtMost2500Lines) {
    std::string text;
    for (int i = 0; i < 2500; ++i) text.append("F").append(std::to_string(i)).append(",E\r\n");
    EXPECT_EQ(table_of(text + "\n" + "X,Y\n").size(), 2500u);
    try {
        table_of(text + "X,Y\n");
        ADD_FAILURE() << "2501 lines accepted";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.message(), "Too many lines in batch file (more than 2500)");
    }
}

// The same rules seen from the command line: messages, status, and what is
// left in the directory.
TEST(WadputBatchRun, FailuresLeaveNothingBehind) {
    std::string too_many;
    for (int i = 0; i < 2501; ++i) too_many += "PAL1,E\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"PAL1,\n", "Data error in batch file\n"},
        {"PAL1,PLAYPAL\nPALETTE12,PLAYPAL\n", "Data error in batch file\n"},
        {"", "No entries in batch file\n"},
        {"\nPAL1,PLAYPAL\n", "No entries in batch file\n"},
        {",PLAYPAL\n", "No entries in batch file\n"},
        {too_many, "Too many lines in batch file (more than 2500)\n"},
    };
    for (const auto& [text, message] : cases) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"-n", "b.txt", "new.wad"},
              std::vector<std::string>{"-r", "b.txt", "src.wad", "new.wad"},
              std::vector<std::string>{"-a", "b.txt", "src.wad", "new.wad"}}) {
            ScratchDir dir;
            dir.write("b.txt", text);
            dir.write("PAL1.DRI", "x");
            dir.write("src.wad", "PWAD" + u32le(0) + u32le(12));
            const RunResult result = run_wadput(dir.path(), args);
            EXPECT_EQ(result.out, message) << args[0];
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(dir.names(), (std::vector<std::string>{"PAL1.DRI", "b.txt", "src.wad"})) << args[0];
        }
    }
}

TEST(WadputBatchRun, CrLfLineWithLeadingBlanks) {
    ScratchDir dir;
    dir.write("b.txt", " PAL1, PLAYPAL\r\nPAL1,playpal\r\n");
    dir.write(" PAL1.DRI", "blank");
    dir.write("PAL1.DRI", "plain");
    const RunResult result = run_wadput(dir.path(), {"-n", "b.txt", "new.wad"});
    EXPECT_EQ(result.out, "Storing entry  PLAYPAL from  PAL1.DRI...Wrote 5 bytes\n"
                          "Storing entry playpal from PAL1.DRI...Wrote 5 bytes\n");
    EXPECT_EQ(result.status, 0);
    const ReadWad wad = read_wad_file(dir / "new.wad");
    ASSERT_EQ(wad.records.size(), 2u);
    EXPECT_EQ(wad.records[0].name, " PLAYPAL");
    EXPECT_EQ(wad.data(wad.records[0]), "blank");
    EXPECT_EQ(wad.records[1].name, "playpal");
    EXPECT_EQ(wad.data(wad.records[1]), "plain");
}

}  // namespace
