// Turns map entry records into text lines (fixed-width numbers, texture
// names, attribute strings) and REJECT/BLOCKMAP bytes into hex lines.
#include "wadout/map_records.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/little_endian.h"

namespace wad::wadout {

namespace {

constexpr std::size_t kTextBlock = 1 << 15;  // text is written out in blocks of about this size
constexpr std::size_t kReadBlock = 1 << 15;  // bytes of an entry read at a time (at most)

// Collects text lines and writes them to the file in blocks.
class LineSink {
public:
    explicit LineSink(OutputFile& out) : out_(out) { text_.reserve(kTextBlock + 1024); }
    ~LineSink() { flush(); }

    void line(const char* text, int length) {
        if (length > 0) text_.append(text, static_cast<std::size_t>(length));
        text_ += "\r\n";
        if (text_.size() >= kTextBlock) flush();
    }
    void line(const std::string& text) { line(text.data(), static_cast<int>(text.size())); }
    void append(const std::string& text) {
        text_ += text;
        if (text_.size() >= kTextBlock) flush();
    }
    void flush() {
        out_.write_text(text_);
        text_.clear();
    }

private:
    OutputFile& out_;
    std::string text_;
};

// One record line, built in place: the fields are fixed-width, so they are
// written directly instead of through printf (maps make many lines).
class Line {
public:
    // A signed 16-bit value right-aligned in 6 characters, as "%6d" prints it.
    Line& number(int value) {
        char* const start = text_.data() + size_;
        char* at = start + 6;
        unsigned magnitude = value < 0 ? static_cast<unsigned>(-value) : static_cast<unsigned>(value);
        do {
            *--at = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0) *--at = '-';
        while (at > start) *--at = ' ';
        size_ += 6;
        return *this;
    }
    // A texture name field (up to 8 characters, ending at its first NUL),
    // left-aligned and filled with blanks to 8, as "%-8s" prints it.
    Line& texture(const std::uint8_t* field_bytes) {
        int length = 0;
        while (length < 8 && field_bytes[length] != 0) put(static_cast<char>(field_bytes[length++]));
        for (; length < 8; ++length) put(' ');
        return *this;
    }
    Line& attributes(std::uint16_t flags) {
        put_attribute_string(text_.data() + size_, flags);
        size_ += 16;
        return *this;
    }
    Line& text(const char* literal) {
        while (*literal) put(*literal++);
        return *this;
    }
    const char* data() const { return text_.data(); }
    int size() const { return size_; }
    void clear() { size_ = 0; }

private:
    void put(char c) { text_[static_cast<std::size_t>(size_++)] = c; }
    std::array<char, 256> text_{};  // the longest line (NODES) has 124 characters
    int size_ = 0;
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
template <typename Use>
bool read_blocks(InputFile& archive, std::int64_t count, std::size_t unit, Use&& use) {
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
bool write_records(const MapSectionFormat& section, InputFile& archive, std::int32_t size, LineSink& sink) {
    const std::size_t record = section.record_size;
    Line line;
    return read_blocks(archive, size, record, [&](const std::uint8_t* bytes, std::size_t count) {
        for (std::size_t at = 0; at + record <= count; at += record) {
            line.clear();
            record_line(section, bytes + at, line);
            sink.line(line.data(), line.size());
        }
    });
}

bool write_hex(InputFile& archive, std::int32_t size, LineSink& sink) {
    // Blocks hold whole lines, so only the very last line can be partial.
    return read_blocks(archive, size, kHexBytesPerLine,
                       [&](const std::uint8_t* bytes, std::size_t count) { sink.append(hex_lines(bytes, count)); });
}

}  // namespace

bool write_map_section(const MapSectionFormat& section, InputFile& archive, std::int32_t size, OutputFile& out) {
    LineSink sink(out);
    // A size that is no whole number of records (extended nodes, another
    // map format) would lose its tail as records: all of it goes as hex.
    if (size > 0 && !section.hex_lines() && size % static_cast<std::int32_t>(section.record_size) != 0) {
        sink.line(hex_form_header(section));
        return write_hex(archive, size, sink);
    }
    sink.line(std::string(section.header_line));
    if (size <= 0) return true;
    return section.hex_lines() ? write_hex(archive, size, sink) : write_records(section, archive, size, sink);
}

}  // namespace wad::wadout
