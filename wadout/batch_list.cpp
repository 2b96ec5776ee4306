// Splits a batch list file into names: pieces of at most 19 characters up to
// a line feed, each trimmed at its end and folded to upper case.
#include "wadout/batch_list.h"

#include "common/ascii_case.h"
#include "common/failure.h"
#include "common/files.h"

namespace wad::wadout {

namespace {

constexpr std::size_t kPieceLength = 19;  // one read of the list takes at most this
constexpr std::size_t kMaxName = 8;
constexpr std::size_t kMaxNames = 1000;

// Trims a piece (already cut at its first NUL) as a name: every character
// below 33 from the end, never the first one.
void trim_piece(std::string& piece) {
    while (piece.size() > 1 && static_cast<unsigned char>(piece.back()) < 33) piece.pop_back();
}

}  // namespace

std::vector<std::string> read_batch_list(const std::string& path) {
    auto file = InputFile::open(path);
    if (!file) throw Failure(format_text("Unable to open batch entry file %s%s", path.c_str(), cause_in_brackets(path).c_str()));
    std::vector<std::string> names;
    std::string name;
    std::size_t line = 1;  // the line of the file that the piece belongs to
    while (file->read_line(kPieceLength, name)) {
        if (name.empty()) break;  // a piece that begins with NUL ends the list
        const bool ends_line = name.back() == '\n';
        trim_piece(name);
        // The file and the line are named so that the line can be found (a
        // listing file given as a list fails on its heading, line 1).
        if (name.size() > kMaxName)
            throw Failure(format_text("Invalid entry in wadentry batch file %s, line %zu (a name has at most %zu characters)",
                                      path.c_str(), line, kMaxName));
        if (names.size() == kMaxNames)
            throw Failure(format_text("Too many entries in batch file (at most %zu).", kMaxNames));
        names.push_back(ascii_uppercase(name));
        if (ends_line) ++line;
    }
    if (names.empty()) throw Failure("No entries in batch file");
    return names;
}

}  // namespace wad::wadout
