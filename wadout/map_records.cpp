// Turns map entry records into text lines (fixed-width numbers, texture
// names, attribute strings) and REJECT/BLOCKMAP bytes into hex lines.
#include "wadout/map_records.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "common/little_endian.h"

namespace wad::wadout {

namespace {

constexpr std::size_t kTextBlock = 1 << 15;  // text is written out in blocks of about this size
constexpr std::size_t kReadBlock = 1 << 15;  // bytes of an entry read at a time (at most)

// The longest record line (NODES) has 124 characters; room for it and CR LF.
constexpr std::size_t kLineRoom = 256;

// Collects text lines and writes them to the file (an OutputFile, or
// MapText in memory) in blocks. The last block is written by flush(), not
// on the way out: a write that failed must not be tried again (and throw a
// second time) while its failure is being thrown.
template <typename Out>
class LineSink {
public:
    explicit LineSink(Out& out)
        : out_(out), text_(std::make_unique_for_overwrite<char[]>(kTextBlock + kLineRoom)) {}

    // Room for one record line at the end of the text; end_line() ends it.
    char* line_room() { return text_.get() + size_; }
    void end_line(char* end) {
        *end++ = '\r';
        *end++ = '\n';
        size_ = static_cast<std::size_t>(end - text_.get());
        if (size_ >= kTextBlock) flush();
    }
    void line(const std::string& text) {
        flush();
        out_.write_text(text);
        out_.write("\r\n", 2);
    }
    void append(const std::string& text) {
        flush();
        out_.write_text(text);
    }
    void flush() {
        out_.write(text_.get(), size_);
        size_ = 0;
    }

private:
    Out& out_;
    std::unique_ptr<char[]> text_;  // left uninitialised: lines fill it
    std::size_t size_ = 0;
};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// One record line, written where it points: the fields are fixed-width, so
// they are written directly instead of through printf (maps make many lines).
class Line {
public:
    explicit Line(char* at) : at_(at) {}

    // A signed 16-bit value right-aligned in 6 characters, as "%6d" prints it,
    // two digits at a time. Blanks are laid over the field first, 8 bytes at
    // once: the 2 past it lie in the line's room and are written over next.
    Line& number(int value) {
        char* const end = at_ + 6;
        std::memcpy(at_, "        ", 8);
        unsigned magnitude = value < 0 ? static_cast<unsigned>(-value) : static_cast<unsigned>(value);
        char* at = end;
        while (magnitude >= 100) {
            at -= 2;
            std::memcpy(at, kDigitPairs + 2 * (magnitude % 100), 2);
            magnitude /= 100;
        }
        if (magnitude >= 10) {
            at -= 2;
            std::memcpy(at, kDigitPairs + 2 * magnitude, 2);
        } else {
            *--at = static_cast<char>('0' + magnitude);
        }
        if (value < 0) *--at = '-';
        at_ = end;
        return *this;
    }
    // A texture name field (up to 8 characters, ending at its first NUL),
    // left-aligned and filled with blanks to 8, as "%-8s" prints it.
    Line& texture(const std::uint8_t* field_bytes) {
        int length = 0;
        while (length < 8 && field_bytes[length] != 0) *at_++ = static_cast<char>(field_bytes[length++]);
        for (; length < 8; ++length) *at_++ = ' ';
        return *this;
    }
    Line& attributes(std::uint16_t flags) {
        put_attribute_string(at_, flags);
        at_ += 16;
        return *this;
    }
    Line& text(const char* literal) {
        while (*literal) *at_++ = *literal++;
        return *this;
    }
    char* end() const { return at_; }

private:
    char* at_;
};

// One record's line by the section's field letters: numbers as "%6d",
// attribute strings, names as "%-8s", joined by ", ". In THINGS the TYPE
// field follows its comma without a blank (",% 6d"), still 6 characters.
void record_line(const MapSectionFormat& section, const std::uint8_t* record, Line& line) {
    const bool things = section.slot == 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < section.letters.size(); ++i) {
        if (i > 0) line.text(things && i == 3 ? "," : ", ");
        const char letter = section.letters[i];
        if (letter == 'n') line.texture(record + at);
        else if (letter == 'a') line.attributes(le::u16(record + at));
        else line.number(le::s16(record + at));
        at += map_field_size(letter);
    }
}

// Reads `count` bytes in blocks of a multiple of `unit` bytes and hands each
// block to `use`; returns false when the archive ended first.
template <typename Archive, typename Use>
bool read_blocks(Archive& archive, std::int64_t count, std::size_t unit, Use&& use) {
    const std::size_t block_size = std::max<std::size_t>(unit, kReadBlock / unit * unit);
    std::vector<std::uint8_t> block(block_size);
    while (count > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(count, static_cast<std::int64_t>(block_size)));
        const std::size_t got = archive.read(block.data(), want);
        use(block.data(), got);
        if (got < want) return false;
        count -= static_cast<std::int64_t>(got);
    }
    return true;
}

// The section's size is a whole number of records.
template <typename Archive, typename Out>
bool write_records(const MapSectionFormat& section, Archive& archive, std::int64_t size, LineSink<Out>& sink) {
    const std::size_t record = section.record_size;
    return read_blocks(archive, size, record, [&](const std::uint8_t* bytes, std::size_t count) {
        for (std::size_t at = 0; at + record <= count; at += record) {
            Line line(sink.line_room());
            record_line(section, bytes + at, line);
            sink.end_line(line.end());
        }
    });
}

template <typename Archive, typename Out>
bool write_hex(Archive& archive, std::int64_t size, LineSink<Out>& sink) {
    // Blocks hold whole lines, so only the very last line can be partial.
    return read_blocks(archive, size, kHexBytesPerLine,
                       [&](const std::uint8_t* bytes, std::size_t count) { sink.append(hex_lines(bytes, count)); });
}

// A size that is no whole number of records (extended nodes, another map
// format) would lose its tail as records: all of it goes as hex, under the
// hex form of the header.
bool in_hex_form(const MapSectionFormat& section, std::int32_t entry_size) {
    return entry_size > 0 && !section.hex_lines() && entry_size % static_cast<std::int32_t>(section.record_size) != 0;
}

template <typename Out>
void write_header(const MapSectionFormat& section, std::int32_t entry_size, LineSink<Out>& sink) {
    sink.line(in_hex_form(section, entry_size) ? hex_form_header(section) : std::string(section.header_line));
}

// The lines of `count` bytes of an entry of entry_size bytes.
template <typename Archive, typename Out>
bool write_lines(const MapSectionFormat& section, Archive& archive, std::int64_t count, std::int32_t entry_size,
                 LineSink<Out>& sink) {
    if (count <= 0) return true;
    if (section.hex_lines() || in_hex_form(section, entry_size)) return write_hex(archive, count, sink);
    return write_records(section, archive, count, sink);
}

// An entry's bytes held in memory, read as the archive is.
class EntryBytes {
public:
    explicit EntryBytes(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    std::size_t read(void* into, std::size_t count) {
        const std::size_t got = std::min(count, bytes_.size() - at_);
        std::copy_n(bytes_.data() + at_, got, static_cast<std::uint8_t*>(into));
        at_ += got;
        return got;
    }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
};

// The text in memory, written as an OutputFile is.
class MapText {
public:
    explicit MapText(std::string& text) : text_(text) {}
    void write(const void* data, std::size_t count) { text_.append(static_cast<const char*>(data), count); }
    void write_text(const std::string& text) { text_ += text; }

private:
    std::string& text_;
};

}  // namespace

bool write_map_section(const MapSectionFormat& section, InputFile& archive, std::int32_t position, std::int32_t size,
                       OutputFile& out, std::int32_t from) {
    archive.seek(static_cast<std::int64_t>(position) + from);
    LineSink<OutputFile> sink(out);
    if (from == 0) write_header(section, size, sink);
    const bool whole = write_lines(section, archive, size - from, size, sink);
    sink.flush();
    return whole;
}

std::size_t map_section_piece_size(const MapSectionFormat& section, std::int32_t entry_size, std::size_t most) {
    const std::size_t line =
        section.hex_lines() || in_hex_form(section, entry_size) ? kHexBytesPerLine : section.record_size;
    return std::max(line, most / line * line);
}

std::size_t map_section_text_size(const MapSectionFormat& section, std::int32_t entry_size, std::size_t count,
                                  bool first) {
    std::size_t size = 0;
    if (first) size += (in_hex_form(section, entry_size) ? hex_form_header(section).size() : section.header_line.size()) + 2;
    if (section.hex_lines() || in_hex_form(section, entry_size))
        return size + count * 2 + (count + kHexBytesPerLine - 1) / kHexBytesPerLine * 2;
    // Fixed-width fields, ", " between them (one ',' before the TYPE of
    // THINGS), CR LF.
    std::size_t line = 2 * (section.letters.size() - 1) - (section.slot == 0 ? 1 : 0) + 2;
    for (const char letter : section.letters) line += letter == 'n' ? 8 : letter == 'a' ? 16 : 6;
    return size + count / section.record_size * line;
}

std::string map_section_text(const MapSectionFormat& section, std::int32_t entry_size,
                             const std::vector<std::uint8_t>& piece, bool first) {
    std::string text;
    // Made to measure: a text that outgrew its room would be copied into
    // room twice its size, and the texts held at once are most of the
    // export's memory.
    text.reserve(map_section_text_size(section, entry_size, piece.size(), first));
    MapText out(text);
    LineSink<MapText> sink(out);
    if (first) write_header(section, entry_size, sink);
    EntryBytes bytes(piece);
    write_lines(section, bytes, static_cast<std::int64_t>(piece.size()), entry_size, sink);
    sink.flush();
    return text;
}

}  // namespace wad::wadout
