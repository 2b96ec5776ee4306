// Header loop and section readers of the text map converter.
#include "rawgen/map_conversion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/little_endian.h"
#include "common/map_format.h"
#include "rawgen/scan_data_string.h"

namespace wad::rawgen {

namespace {


// The line printed when a section has been read, by slot.
constexpr std::array<const char*, kMapSlots> kSectionMessages = {
    "THINGS : %ld bytes\n", "LINEDEFS : %ld bytes\n", "SIDEDEFS : %ld bytes\n", "VERTEXES: %ld bytes\n",
    "SEGS: %ld bytes\n",    "SSECTORS: %ld bytes\n",  "NODES: %ld bytes\n",     "SECTORS : %ld bytes\n",
    "REJECT : %ld bytes\n", "BLOCKMAP : %ld bytes\n"};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Only spaces, tabs and line ends (or nothing, when a NUL cut the line).
// Looked at from the end, where a record line shows a character other than
// those after its line end: so it takes one to three looks, not a walk over
// its leading spaces.
bool is_blank_line(std::string_view line) {
    for (auto c = line.rbegin(); c != line.rend(); ++c)
        if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n') return false;
    return true;
}

// A map text held in memory, read line by line as InputFile reads it, each
// line a view of the text.
class MapText {
public:
    explicit MapText(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool read_line(std::size_t max_chars, std::string_view& line) {
        if (next_ >= bytes_.size()) return false;
        const auto* start = reinterpret_cast<const char*>(bytes_.data() + next_);
        const LinePiece piece = line_piece(start, std::min(bytes_.size() - next_, max_chars));
        next_ += piece.length;
        line = cut_at_nul(start, piece.length);
        return true;
    }
    std::int64_t position() const { return static_cast<std::int64_t>(next_); }
    std::span<const std::uint8_t> bytes() const { return bytes_; }
    long read_at(std::uint8_t* into, std::size_t count, std::int64_t offset) const {
        if (offset < 0 || static_cast<std::size_t>(offset) >= bytes_.size()) return 0;
        const std::size_t got = std::min(count, bytes_.size() - static_cast<std::size_t>(offset));
        std::memcpy(into, bytes_.data() + offset, got);
        return static_cast<long>(got);
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t next_ = 0;
};

// Reads the text line by line and appends the records to the result's data,
// each console line noted with the bytes made before it, so the data and
// the lines are shown as the records are made.
class MapConversion {
public:
    MapConversion(const std::string& file_name, const MapText& input, ConversionResult& result)
        : file_name_(file_name), lines_(input), result_(result) {}

    // False, with the message noted, when the text is refused.
    bool run() {
        result_.data.assign(MapSectionTable::kSize, 0);
        length_ = MapSectionTable::kSize;
        if (!advance()) return ends_early();
        for (;;) {
            bool matched = false;
            for (const MapSectionFormat& section : kMapSectionFormats) {
                if (!current_.starts_with(section.header())) continue;
                matched = true;
                const bool hex = section.hex_lines() || is_hex_form_header(current_, section);
                if (!read_section(section, hex)) return ends_early();
            }
            if (current_.starts_with(kMapEnd)) break;
            // A line no header matched would be tested again and again.
            if (!matched) return refuse_line();
        }
        table_.encode(result_.data.data());
        return true;
    }

private:
    // The next line piece becomes the current line; false at the end. A
    // byte-order mark before the first line (as Windows editors save UTF-8)
    // is passed over.
    bool advance() {
        if (line_ended_) ++line_number_;
        const std::int64_t start = lines_.position();
        if (!lines_.read_line(kMapLineChars, current_)) return false;
        const std::int64_t consumed = lines_.position() - start;
        if (start == 0 && current_.starts_with(kByteOrderMark)) current_.remove_prefix(kByteOrderMark.size());
        line_ended_ = consumed < static_cast<std::int64_t>(kMapLineChars) || ends_in_line_feed(consumed);
        return true;
    }

    // Whether the piece just read (consumed bytes long) ended a line: its
    // last byte is a line feed. The piece shows it unless a NUL cut it.
    bool ends_in_line_feed(std::int64_t consumed) {
        if (static_cast<std::int64_t>(current_.size()) == consumed) return current_.ends_with('\n');
        std::uint8_t last = 0;
        return lines_.read_at(&last, 1, lines_.position() - 1) == 1 && last == '\n';
    }

    // Reads the section's lines, records or hex lines, up to the next line
    // that begins with '['; false when the text ends first.
    bool read_section(const MapSectionFormat& section, bool hex) {
        const std::uint32_t position = length_;
        std::uint32_t count = 0;
        for (;;) {
            if (!advance()) return false;
            if (!current_.empty() && current_[0] == '[') break;
            // A line of blanks writes nothing (editors leave them between records).
            if (is_blank_line(current_)) continue;
            count += hex ? write_hex_line() : write_record(section);
        }
        table_.positions[section.slot] = position;
        table_.lengths[section.slot] = count;
        say(kSectionMessages[section.slot], static_cast<long>(count));
        return true;
    }

    std::uint32_t write_record(const MapSectionFormat& section) {
        // Made where it is gathered; the largest record (NODES) is 28 bytes.
        const auto size = scan_map_record(current_, section.letters, room_for(32));
        if (!size) throw Failure(scanning_error_message(file_name_, line_number_, current_));
        return made(*size);
    }

    std::uint32_t write_hex_line() {
        hex_line_bytes(current_, hex_bytes_);
        if (!hex_bytes_.empty()) std::memcpy(room_for(hex_bytes_.size()), hex_bytes_.data(), hex_bytes_.size());
        return made(hex_bytes_.size());
    }

    // Room for `size` bytes at the end of the data.
    std::uint8_t* room_for(std::size_t size) {
        result_.data.resize(length_ + size);
        return result_.data.data() + length_;
    }

    // `size` bytes made there join the data.
    std::uint32_t made(std::size_t size) {
        length_ += static_cast<std::uint32_t>(size);
        result_.data.resize(length_);
        return static_cast<std::uint32_t>(size);
    }

    template <typename... Args>
    void say(const char* format, Args... args) {
        result_.lines.push_back(ConversionLine{result_.data.size(), format_text(format, args...)});
    }

    bool ends_early() {
        if (text_of_another_kind()) return false;
        say("Map file %s ends before [END].\n", file_name_.c_str());
        return false;
    }

    bool refuse_line() {
        if (text_of_another_kind()) return false;
        std::string shown(current_);
        while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
        say("Map file %s holds a line that is no section header: %s\n", file_name_.c_str(), shown.c_str());
        return false;
    }

    // A refused text that is UTF-16, or whose lines end in CR alone, is
    // named as such (its lines cannot be told apart otherwise); true when it
    // was. Only a refused text is looked at again.
    bool text_of_another_kind() {
        const std::span<const std::uint8_t> text = lines_.bytes();
        if (text.size() >= 2) {
            // A byte-order mark, or a first character of ASCII beside a NUL.
            const auto ascii = [](std::uint8_t c) { return (c >= 32 && c < 127) || c == '\r' || c == '\n' || c == '\t'; };
            const char* order = nullptr;
            if ((text[0] == 0xFF && text[1] == 0xFE) || (ascii(text[0]) && text[1] == 0)) order = "little-endian";
            if ((text[0] == 0xFE && text[1] == 0xFF) || (text[0] == 0 && ascii(text[1]))) order = "big-endian";
            if (order) {
                say("Map file %s is UTF-16 text (%s): save it as ASCII or UTF-8.\n", file_name_.c_str(), order);
                return true;
            }
        }
        const bool line_feed = std::find(text.begin(), text.end(), '\n') != text.end();
        const bool carriage_return = std::find(text.begin(), text.end(), '\r') != text.end();
        if (line_feed || !carriage_return) return false;
        say("Map file %s ends its lines in CR alone: save it with LF or CR LF line ends.\n", file_name_.c_str());
        return true;
    }

    const std::string& file_name_;
    MapText lines_;
    ConversionResult& result_;
    std::string_view current_;  // of the text the Lines hold, up to the next read
    long line_number_ = 0;     // of the current line, from 1
    bool line_ended_ = true;   // the piece read last ended its line
    std::vector<std::uint8_t> hex_bytes_;  // a hex line's bytes, kept from line to line
    std::uint32_t length_ = 0;             // of the data made
    MapSectionTable table_;
};

}  // namespace

std::string map_section_line(std::size_t slot, long bytes) { return format_text(kSectionMessages[slot], bytes); }

ConversionResult convert_map_text(std::span<const std::uint8_t> text, const std::string& file_name) {
    ConversionResult result;
    // The raw entry file's line: the "Converting" line ends once it is opened.
    result.lines.push_back(ConversionLine{0, "\n"});
    // A record's bytes take at most about half its line's characters, so the
    // data never moves as it grows (only the part written takes memory).
    result.data.reserve(text.size() / 2 + MapSectionTable::kSize);
    MapConversion conversion(file_name, MapText(text), result);
    try {
        result.converted = conversion.run();
    } catch (const Failure& failure) {
        result.failure = failure;
    }
    return result;
}

}  // namespace wad::rawgen
