// The field rules of the data string scanner.
#include <gtest/gtest.h>

#include "rawgen/scan_data_string.h"

using namespace wad;
using namespace wad::rawgen;

namespace {

std::vector<int> numbers(const std::string& line, const std::string& letters) {
    std::vector<int> out;
    std::vector<ScannedField> fields;
    EXPECT_TRUE(scan_data_string(line, letters, fields)) << line;
    for (const auto& field : fields) out.push_back(field.number);
    return out;
}

std::vector<std::string> texts(const std::string& line, const std::string& letters) {
    std::vector<std::string> out;
    std::vector<ScannedField> fields;
    EXPECT_TRUE(scan_data_string(line, letters, fields)) << line;
    for (const auto& field : fields) out.push_back(field.text);
    return out;
}

TEST(ScanDataString, NumberFields) {
    struct Case {
        std::string line, letters;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"  1056,    -32,     90,     1\r\n", "dddd", {1056, -32, 90, 1}},  // spaces dropped
        {"1 2 3,4", "dd", {123, 4}},                                          // also inside a field
        {"65535,-1,70000,+5,-65536", "ddddd", {-1, -1, 4464, 5, 0}},          // low 16 bits
        {"4294967297,-32768,32768", "ddd", {1, -32768, -32768}},              // 32-bit wrap first
        {"12abc,abc,-,x", "dddd", {12, 0, 0, 0}},                              // text in a number
        {"1\t2,3", "dd", {12, 3}},                                            // a TAB is dropped too
        {"  1056,\t-32,\t\t90", "ddd", {1056, -32, 90}},                       // ", " turned into ",\t"
        {"1\x80" "2,3", "dd", {1, 2}},                                        // so does 128
        {"7,8,9", "d", {7}},                                                  // fields beyond n ignored
        {"1,2\r\n", "ddd", {1, 2, 0}},                                        // CR LF: empty last field
        {"\r\n", "dd", {0, 0}},                                               // a blank CR LF line
        {"  -12 ,+7,-", "ddd", {-12, 7, 0}},                                  // blanks after the digits
        {std::string(38, '0') + "7,3", "dd", {7, 3}},                         // 39 characters are kept
        {std::string(39, '0') + "7,3", "dd", {0, 3}},                         // the 40th is passed over
    };
    for (const Case& c : cases) EXPECT_EQ(numbers(c.line, c.letters), c.expected) << c.line;
}

// Numbers are read eight bytes at a time where a word holds the whole field;
// each field here ends at, or just past, the end of such a word, or is
// interrupted inside one.
TEST(ScanDataString, NumberFieldsAtTheEdgesOfAWord) {
    struct Case {
        std::string line, letters;
        std::vector<int> expected;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"1234567,12345678,-1234567", "ddd", {-10617, 24910, 10617}},  // 7 digits, 8, a sign and 7
        {"      -7,       7,        ,3", "dddd", {-7, 7, 0, 3}},        // the digit is a word's last byte
        {" 9999999,  1 2   ,  +-5  ,1", "dddd", {-27009, 12, 0, 1}},    // blanks and signs inside
        {"   12\x80" "34,  1/2,  1:2,  1\xb1,0", "ddddd", {12, 34, 1, 1, 1}},  // '/' and ':' are no digits
        {"   12\x1f" "3,   12\x1e" "5,\t  12,xx", "dddd", {12, 12, 5, 12}},  // 31 is kept, 30 ends
        {"  12\0  5,6"s, "d", {12}},                                      // a NUL ends the line
        {"  -12345\r\n", "dd", {-12345, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(numbers(c.line, c.letters), c.expected) << c.line;
    const std::string cut[] = {"  12\0  5,6"s, "1,\0" "2"s, "\0" "1"s, "     1\n"};
    for (const std::string& line : cut) EXPECT_FALSE(scan_data_string(line, "dd")) << line;
}

TEST(ScanDataString, TextFields) {
    EXPECT_EQ(texts("a b ,STARTAN3,-       \r\n", "sss"), (std::vector<std::string>{"ab", "STARTAN3", "-"}));
    // Code 31 is taken into a field; codes below it end one.
    EXPECT_EQ(texts("a\x1f" "b,c\x1e" "d", "sss"), (std::vector<std::string>{"a\x1f" "b", "c", "d"}));
    // A field keeps 39 characters; the rest of it is passed over.
    EXPECT_EQ(texts(std::string(45, 'A') + ",B", "ss"), (std::vector<std::string>{std::string(39, 'A'), "B"}));
}

// The usual text field (spaces, one run of kept characters, spaces, the end)
// is taken a run at a time; each field here ends a run at the end of a word,
// runs past the room, breaks its run with a blank, or meets the line's end.
TEST(ScanDataString, TextFieldsInRunsAndOtherwise) {
    struct Case {
        std::string line, letters;
        std::vector<std::string> expected;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"ABCDEFGH,12345678   ,        X", "sss", {"ABCDEFGH", "12345678", "X"}},
        {" " + std::string(45, 'A') + "   ,B", "ss", {std::string(39, 'A'), "B"}},
        {"  AB\t,A\tB , AB  C,\tAB", "ssss", {"AB", "AB", "ABC", "AB"}},
        {"  STARTAN3\0,X"s, "s", {"STARTAN3"}},
        {"  A\x1f" "B  ,\x7f\x80,x", "sss", {"A\x1f" "B", "\x7f", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(texts(c.line, c.letters), c.expected) << c.line;
    EXPECT_FALSE(scan_data_string("  STARTAN3\0,X"s, "ss"));
    std::vector<ScannedField> fields;
    ASSERT_TRUE(scan_data_string("1,  AB", "ds", fields));
    EXPECT_EQ(fields[0].number, 1);
    EXPECT_EQ(fields[1].text, "AB");
}

// A map record line straight into its bytes: numbers and attribute bits
// 16-bit little-endian, names as 8 bytes (trailing spaces dropped, the first
// 8 characters kept).
TEST(ScanDataString, MapRecordBytes) {
    struct Case {
        std::string line, letters, bytes;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"  -192,   -160,      0,     1, 0000000000000111\r\n", "dddda", "\x40\xFF\x60\xFF\0\0\x01\0\x07\0"s},
        {"    96,      0, -       , -       , AQRUST08,      0\r\n", "ddnnnd",
         "\x60\0\0\0-\0\0\0\0\0\0\0-\0\0\0\0\0\0\0AQRUST08\0\0"s},
        {",ABCDEFGHIJ ,1 0 1", "dna", "\0\0ABCDEFGH\0\xA0"s},
    };
    for (const Case& c : cases) {
        std::uint8_t record[32];
        const auto size = scan_map_record(c.line, c.letters, record);
        ASSERT_TRUE(size) << c.line;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record), *size), c.bytes) << c.line;
    }
    std::uint8_t record[32];
    EXPECT_FALSE(scan_map_record("    96,      0, -       \r\n", "ddnnnd", record));
}

TEST(ScanDataString, TooFewFieldsIsTheScanningError) {
    const std::string lines[] = {"1,2\n", "1\r\n", "1,2", "", "1,2,\0,4"};
    for (const std::string& line : lines) EXPECT_FALSE(scan_data_string(line, "ddd")) << line;
    // The message names the file and the line, then shows the line as read.
    EXPECT_EQ(scanning_error_message("M.MAP", 3, "1,2\r\n"), "Error in scanning data string in M.MAP, line 3\n1,2\r\n");
    EXPECT_EQ(scanning_error_message("P.dgh", 1, std::string("1,\0\r\n", 5)),
              "Error in scanning data string in P.dgh, line 1\n1,");
}

}  // namespace
