// freedoom2's MAP01 as text, edited the way text editors change a file
// without changing its numbers: tabs for blanks (also by coreutils'
// unexpand), a UTF-8 byte-order mark, blank lines between records, lower-case
// hex digits. Each edited text converts to the same map raw entry file, with
// the same console text, as the text wadout wrote; lines that end in CR
// alone and UTF-16 text are refused by name.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"
#include "tests/support/wad_reader.h"

namespace {

// Each piece keeps its '\n', so joining the pieces gives the text back, and a last line without
// one is kept too. No piece is empty, which with_blank_lines needs to look at line[0].
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t stop = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, stop - start));
        start = stop;
    }
    return lines;
}

// The search resumes after the inserted text, so a replacement that holds the searched text is not
// replaced again. The searched text must not be empty, or the loop would not end.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Record lines fail on their commas and headers on their brackets; the size test keeps out a bare
// "\r\n".
bool is_hex_line(const std::string& line) {
    return line.size() > 2 && line.find_first_not_of("0123456789ABCDEF\r\n") == std::string::npos;
}

struct Converted {
    std::string out;
    std::string dri;
};

// Every call gets its own directory, so no result can come from an earlier run. A missing entry
// file comes back as an empty string.
Converted convert(const std::string& text) {
    ScratchDir dir;
    dir.write("MAP01.MAP", text);
    const RunResult run = run_rawgen(dir.path());
    EXPECT_EQ(run.status, 0) << run.out.substr(0, 2000);
    return {run.out, dir.exists("MAP01.DRI") ? dir.read("MAP01.DRI") : ""};
}

TEST(EditedMapText, EditorsChangesGiveTheSameEntries) {
    REQUIRE_FREEDOOM(iwad, "freedoom2.wad");
    ScratchDir dir;
    const RunResult exported = run_wadout(dir.path(), {iwad, "MAP01"});
    ASSERT_EQ(exported.status, 0) << exported.out;
    const std::string text = dir.read("MAP01.MAP");
    const Converted unedited = convert(text);
    // The table of ten positions and lengths alone takes 80 bytes, so a larger file holds section
    // data and later comparisons cannot pass on empty results.
    ASSERT_GT(unedited.dri.size(), 80u);

    // Without -a only leading blanks would become tabs. The result is taken from standard output,
    // so MAP01.MAP stays as exported.
    const RunResult unexpanded = run_in(dir.path(), "unexpand", {"-a", "MAP01.MAP"});
    ASSERT_EQ(unexpanded.status, 0);
    ASSERT_NE(unexpanded.out.find('\t'), std::string::npos);

    auto each_line = [&](const std::function<std::string(const std::string&, std::size_t)>& edit) {
        std::string edited;
        const auto lines = lines_of(text);
        for (std::size_t i = 0; i < lines.size(); ++i) edited += edit(lines[i], i);
        return edited;
    };
    const std::string blank_lines[] = {"\r\n", " \r\n", "\t\r\n", "  \t \r\n", "\n"};
    auto with_blank_lines = [&](const std::string& line, std::size_t i) {
        // After every line but a header (a header's line must come first).
        return line[0] == '[' ? line : line + blank_lines[i % 5];
    };
    auto lower_case_hex = [](const std::string& line, std::size_t) {
        std::string lowered = line;
        if (is_hex_line(line))
            for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lowered;
    };
    const std::string bom = "\xEF\xBB\xBF";
    const std::string lowered = each_line(lower_case_hex);
    ASSERT_NE(lowered, text);

    // In the last edit, lowering comes before the blank lines, since an appended blank or tab
    // would make is_hex_line refuse the line. The mark goes on last, so the first header still
    // starts with '[' when checked.
    const std::vector<std::pair<std::string, std::string>> edits = {
        {"\", \" became \",\\t\"", replace_all(text, ", ", ",\t")},
        {"unexpand -a", unexpanded.out},
        {"a byte-order mark", bom + text},
        {"blank lines between records", each_line(with_blank_lines)},
        {"lower-case hex digits", lowered},
        {"all of them", bom + replace_all(each_line([&](const std::string& line, std::size_t i) {
                                              return with_blank_lines(lower_case_hex(line, i), i);
                                          }),
                                          ", ", ",\t")},
    };
    for (const auto& [what, edited] : edits) {
        SCOPED_TRACE(what);
        ASSERT_NE(edited, text);
        const Converted back = convert(edited);
        EXPECT_EQ(back.out, unedited.out);
        // Comparing inside EXPECT_TRUE keeps a failure from printing two binary files.
        EXPECT_TRUE(back.dri == unedited.dri) << "the map raw entry file differs";
    }
}

// Saved with lines that end in CR alone (tr, as old Mac editors save) or as
// UTF-16 (iconv, as Windows editors may save "Unicode"), the text is refused
// with that said, not as a text without [END] or with raw bytes.
TEST(EditedMapText, CrAloneAndUtf16AreNamed) {
    REQUIRE_FREEDOOM(iwad, "freedoom2.wad");
    ScratchDir dir;
    const RunResult exported = run_wadout(dir.path(), {"-q", iwad, "MAP01"});
    ASSERT_EQ(exported.status, 0) << exported.out;
    const RunResult made = run_in(dir.path(), "/bin/sh",
                                  {"-c", "tr -d '\\n' < MAP01.MAP > A.MAP && iconv -f ASCII -t UTF-16 MAP01.MAP > "
                                         "B.MAP && iconv -f ASCII -t UTF-16BE MAP01.MAP > C.MAP && rm MAP01.MAP"});
    ASSERT_EQ(made.status, 0) << made.err;
    const RunResult result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out.substr(result.out.find("Converting")),
              "Converting A.MAP... \nMap file A.MAP ends its lines in CR alone: save it with LF or CR LF line ends.\n"
              "Converting B.MAP... \nMap file B.MAP is UTF-16 text (little-endian): save it as ASCII or UTF-8.\n"
              "Converting C.MAP... \nMap file C.MAP is UTF-16 text (big-endian): save it as ASCII or UTF-8.\n");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.MAP", "B.MAP", "C.MAP"}));
}

}  // namespace
