// Splits a batch list file into names as the exporter always read it: pieces
// of at most 19 characters, trimmed at the end, folded to upper case.
#include "wadout/batch_list.h"

#include <algorithm>

#include "common/failure.h"
#include "common/files.h"

namespace wad::wadout {

namespace {

constexpr std::size_t kPieceLength = 19;  // one read of the list takes at most this
constexpr std::size_t kMaxName = 8;
constexpr std::size_t kMaxNames = 1000;
// Every piece yields a name or ends the reading, so this many bytes decide
// everything the list can give.
constexpr std::size_t kBytesNeeded = kPieceLength * (kMaxNames + 1);

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Trims a piece as a name: the text up to its first NUL, then every character
// below 33 from the end, never the first one.
std::string name_of_piece(std::string_view piece) {
    std::string name(piece.substr(0, piece.find('\0')));
    while (name.size() > 1 && static_cast<unsigned char>(name.back()) < 33) name.pop_back();
    return name;
}

}  // namespace

std::vector<std::string> batch_names_from(const std::string& bytes) {
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t length = std::min(kPieceLength, bytes.size() - at);
        const auto line_feed = bytes.find('\n', at);
        if (line_feed != std::string::npos && line_feed < at + length) length = line_feed - at + 1;
        const std::string_view piece(bytes.data() + at, length);
        at += length;
        if (piece[0] == '\0') break;  // an empty piece ends the list
        std::string name = name_of_piece(piece);
        if (name.size() > kMaxName) throw Failure("Invalid entry in wadentry batch file");
        if (names.size() == kMaxNames)
            throw Failure(format_text("Too many entries in batch file (at most %zu).", kMaxNames));
        std::transform(name.begin(), name.end(), name.begin(), upper);
        names.push_back(std::move(name));
    }
    if (names.empty()) throw Failure("No entries in batch file");
    return names;
}

std::vector<std::string> read_batch_list(const std::string& path) {
    auto file = InputFile::open(path);
    if (!file) throw Failure(format_text("Unable to open batch entry file %s", path.c_str()));
    std::string bytes(kBytesNeeded, '\0');
    bytes.resize(file->read(bytes.data(), bytes.size()));
    return batch_names_from(bytes);
}

}  // namespace wad::wadout
