// Reading the batch file: pieces of at most 99 characters (up to and
// including a line feed), each handled as a line of its own; a piece's text
// ends at its first NUL byte.
#include "wadput/batch_table.h"

#include <cstdint>

#include "common/failure.h"

namespace wad::wadput {

namespace {

bool is_blank(char c) { return static_cast<std::int8_t>(c) <= 32; }

}  // namespace

void right_trim(std::string& text) {
    std::size_t length = text.size();
    while (length > 1 && is_blank(text[length - 1])) --length;
    text.resize(length);
}

BatchTable read_batch_table(InputFile& batch) {
    BatchTable table;
    std::string line;
    while (batch.read_line(kBatchPieceLength, line)) {
        right_trim(line);
        const auto comma = line.find(',');
        if (comma == std::string::npos) break;
        BatchLine entry{line.substr(0, comma), line.substr(comma + 1)};
        right_trim(entry.file);
        right_trim(entry.entry);
        if (entry.file.empty()) break;
        if (entry.entry.empty() || entry.file.size() > kMaxBatchField || entry.entry.size() > kMaxBatchField)
            throw Failure("Data error in batch file");
        // The table's size is part of the format; a longer list is refused
        // rather than cut.
        if (table.size() == kMaxBatchLines)
            throw Failure(format_text("Too many lines in batch file (more than %zu)", kMaxBatchLines));
        table.push_back(std::move(entry));
    }
    return table;
}

}  // namespace wad::wadput
