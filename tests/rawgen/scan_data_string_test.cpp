// The field rules of the data string scanner.
#include <gtest/gtest.h>

#include "common/failure.h"
#include "rawgen/scan_data_string.h"

using namespace wad;
using namespace wad::rawgen;

namespace {

std::vector<int> numbers(const std::string& line, const std::string& letters) {
    std::vector<int> out;
    for (const auto& field : scan_data_string(line, letters)) out.push_back(field.number);
    return out;
}

std::vector<std::string> texts(const std::string& line, const std::string& letters) {
    std::vector<std::string> out;
    for (const auto& field : scan_data_string(line, letters)) out.push_back(field.text);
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
        {"1\t2,3", "dd", {1, 2}},                                             // TAB ends a field
        {"1\x80" "2,3", "dd", {1, 2}},                                        // so does 128
        {"7,8,9", "d", {7}},                                                  // fields beyond n ignored
        {"1,2\r\n", "ddd", {1, 2, 0}},                                        // CR LF: empty last field
        {"\r\n", "dd", {0, 0}},                                               // a blank CR LF line
    };
    for (const Case& c : cases) EXPECT_EQ(numbers(c.line, c.letters), c.expected) << c.line;
}

TEST(ScanDataString, TextFields) {
    EXPECT_EQ(texts("a b ,STARTAN3,-       \r\n", "sss"), (std::vector<std::string>{"ab", "STARTAN3", "-"}));
    // Code 31 is taken into a field; codes below it end one.
    EXPECT_EQ(texts("a\x1f" "b,c\x1e" "d", "sss"), (std::vector<std::string>{"a\x1f" "b", "c", "d"}));
    // A field keeps 39 characters; the rest of it is passed over.
    EXPECT_EQ(texts(std::string(45, 'A') + ",B", "ss"), (std::vector<std::string>{std::string(39, 'A'), "B"}));
}

TEST(ScanDataString, TooFewFieldsIsTheScanningError) {
    const std::string lines[] = {"1,2\n", "1\r\n", "1,2", "", "1,2,\0,4"};
    for (const std::string& line : lines) {
        try {
            scan_data_string(line, "ddd");
            ADD_FAILURE() << "no error for " << line;
        } catch (const Failure& failure) {
            const std::string text = line.substr(0, line.find('\0'));
            EXPECT_EQ(failure.message(), "Error in scanning data string\n" + text);
        }
    }
}

}  // namespace
