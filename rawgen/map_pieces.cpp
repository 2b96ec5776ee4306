// Cutting a map's text into pieces that convert alone.
#include "rawgen/map_pieces.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "rawgen/map_conversion.h"

namespace wad::rawgen {

MapPieces::Next MapPieces::next(MapPiece& piece) {
    std::vector<std::uint8_t>& text = piece.text;
    text.clear();
    text.swap(carry_);
    const std::size_t cut = fill(text, piece_bytes_);
    if (long_line_) return Next::whole;
    const bool first = first_;
    const std::size_t start = first_ && text.size() >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF ? 3 : 0;
    first_ = false;
    const std::string_view head(reinterpret_cast<const char*>(text.data()) + start, text.size() - start);
    if (head.starts_with(kMapEnd)) return first ? Next::whole : Next::end;
    const MapSectionFormat* section = nullptr;
    for (const MapSectionFormat& format : kMapSectionFormats)
        if (head.starts_with(format.header())) section = &format;
    if (!section) return Next::whole;
    piece.slot = section->slot;
    piece.goes_on = continuing_;
    continuing_ = false;
    if (!piece.goes_on) {
        if (seen_[piece.slot]) return Next::whole;
        seen_[piece.slot] = true;
    }
    if (cut != std::string::npos) {
        carry_.assign(text.begin() + static_cast<std::ptrdiff_t>(cut), text.end());
        text.resize(cut);
    } else if (text.size() > piece_bytes_) {
        // The rest of the section follows under its header line again.
        const std::size_t header_end = head.find('\n');
        const auto last = std::find(text.rbegin(), text.rend(), '\n');
        if (header_end == std::string_view::npos) return Next::whole;
        const std::size_t piece_end = static_cast<std::size_t>(text.rend() - last);
        if (piece_end <= start + header_end + 1) return Next::whole;
        carry_.assign(text.begin() + static_cast<std::ptrdiff_t>(start),
                      text.begin() + static_cast<std::ptrdiff_t>(start + header_end + 1));
        carry_.insert(carry_.end(), text.begin() + static_cast<std::ptrdiff_t>(piece_end), text.end());
        text.resize(piece_end);
        continuing_ = true;
    } else {
        return Next::whole;  // the text ends before "[END]"
    }
    piece.continued = continuing_;
    static constexpr std::string_view kEnd = "[END]\r\n";
    text.insert(text.end(), kEnd.begin(), kEnd.end());
    return Next::section;
}

std::size_t MapPieces::fill(std::vector<std::uint8_t>& text, std::size_t most) {
    std::size_t from = 1;
    for (;;) {
        // '[' is rare in map text: it is looked for, then the byte before it.
        for (std::size_t at = std::max<std::size_t>(from, 1); at < text.size(); ++at) {
            const auto* found = static_cast<const std::uint8_t*>(std::memchr(text.data() + at, '[', text.size() - at));
            if (!found) break;
            at = static_cast<std::size_t>(found - text.data());
            if (text[at - 1] == '\n') return at;
        }
        if (at_end_ || long_line_ || text.size() > most) return std::string::npos;
        from = text.size();
        const std::size_t size = text.size();
        text.resize(size + kBlock);
        const std::size_t got = file_.read(text.data() + size, kBlock);
        text.resize(size + got);
        if (got == 0) at_end_ = true;
        note_line_lengths(text.data() + size, text.data() + size + got);
    }
}

// Within the next kMapLineChars - line_length_ bytes a line feed must come,
// or a line is too long. The last line feed of that stretch is where the
// next one begins, so a stretch of some 500 bytes takes one search from its
// end, not a look at each byte.
void MapPieces::note_line_lengths(const std::uint8_t* at, const std::uint8_t* end) {
    while (at < end && !long_line_) {
        const std::size_t room = kMapLineChars - line_length_;
        const std::size_t stretch = std::min<std::size_t>(room, static_cast<std::size_t>(end - at));
        const auto* line_feed = static_cast<const std::uint8_t*>(memrchr(at, '\n', stretch));
        if (line_feed) {
            line_length_ = 0;
            at = line_feed + 1;
        } else if (stretch == room) {
            long_line_ = true;
        } else {
            line_length_ += stretch;
            at = end;
        }
    }
}

std::optional<std::span<const std::uint8_t>> piece_records(const ConversionResult& result, std::size_t slot) {
    if (result.failure || !result.converted || result.lines.size() != 2 || result.data.size() < MapSectionTable::kSize)
        return std::nullopt;
    const MapSectionTable table = MapSectionTable::decode(result.data.data());
    if (table.first_slot_past(static_cast<std::int64_t>(result.data.size()))) return std::nullopt;
    return std::span<const std::uint8_t>(result.data).subspan(table.positions[slot], table.lengths[slot]);
}

}  // namespace wad::rawgen
