// A text map file read a section at a time, a section of many lines in
// pieces of whole lines, so that a large map's text is never held whole.
// Each piece converts alone (convert_map_text): its section's header line,
// its lines, and an "[END]" line of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/files.h"
#include "common/map_format.h"
#include "rawgen/converters.h"

namespace wad::rawgen {

struct MapPiece {
    std::vector<std::uint8_t> text;
    std::size_t slot = 0;
    bool goes_on = false;        // continues the section of the piece before
    bool continued = false;      // the next piece continues its section
};

class MapPieces {
public:
    static constexpr std::size_t kPieceBytes = 1 << 16;

    explicit MapPieces(InputFile file, std::size_t piece_bytes = kPieceBytes)
        : file_(std::move(file)), piece_bytes_(piece_bytes) {}

    // section: a piece; end: the text's "[END]" came; whole: the text cannot
    // be cut so (it begins otherwise, holds a line beginning with '[' that is
    // no section header, a section twice, a line longer than a line the
    // converter reads at once, or no "[END]") and is to be converted whole.
    enum class Next { section, end, whole };
    Next next(MapPiece& piece);

private:
    // Reads on until the text holds a line beginning with '[' after its
    // first byte (returns where), more than `most` bytes, or the file's end.
    std::size_t fill(std::vector<std::uint8_t>& text, std::size_t most);
    // Notes a line longer than the converter reads at once among the bytes
    // just read (a later part of it could begin with '[' where no line does).
    void note_line_lengths(const std::uint8_t* at, const std::uint8_t* end);

    static constexpr std::size_t kBlock = 1 << 16;
    InputFile file_;
    std::size_t piece_bytes_;
    std::vector<std::uint8_t> carry_;  // read past the piece handed out last
    std::array<bool, kMapSlots> seen_{};
    bool first_ = true;
    bool at_end_ = false;
    bool continuing_ = false;  // carry_ is the rest of the last piece's section
    bool long_line_ = false;   // a line read so far is longer than the converter reads at once
    std::size_t line_length_ = 0;  // of the last line read so far, up to its end
};

// The records a piece's conversion made for its section, when the piece
// converted as that part of the whole text does: converted, no failure, its
// one section only. Nothing otherwise (the whole text is then converted).
std::optional<std::span<const std::uint8_t>> piece_records(const ConversionResult& result, std::size_t slot);

}  // namespace wad::rawgen
