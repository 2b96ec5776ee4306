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
constexpr std::size_t kHexPerLine = 32;

// Sixteen '0'/'1' characters for the flags, bit 15 first.
void put_attributes(char* out, std::uint16_t flags) {
    for (unsigned mask = 0x8000; mask != 0; mask >>= 1) *out++ = (flags & mask) ? '1' : '0';
}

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
        put_attributes(text_.data() + size_, flags);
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

int field(const std::uint8_t* record, int index) { return le::s16(record + 2 * index); }

// Fields after the first are preceded by ", ".
void numbers(Line& line, const std::uint8_t* record, int first, int count) {
    for (int i = first; i < first + count; ++i) {
        if (line.size() > 0) line.text(", ");
        line.number(field(record, i));
    }
}

void things_line(const std::uint8_t* r, Line& line) {
    // TYPE follows its comma without a blank (",% 6d"): still 6 characters.
    numbers(line, r, 0, 3);
    line.text(",").number(field(r, 3)).text(", ").attributes(le::u16(r + 8));
}

void linedefs_line(const std::uint8_t* r, Line& line) {
    numbers(line, r, 0, 2);
    line.text(", ").attributes(le::u16(r + 4));
    numbers(line, r, 3, 4);
}

void sidedefs_line(const std::uint8_t* r, Line& line) {
    numbers(line, r, 0, 2);
    line.text(", ").texture(r + 4).text(", ").texture(r + 12).text(", ").texture(r + 20);
    numbers(line, r, 14, 1);
}

void vertexes_line(const std::uint8_t* r, Line& line) { numbers(line, r, 0, 2); }

void segs_line(const std::uint8_t* r, Line& line) { numbers(line, r, 0, 6); }

void nodes_line(const std::uint8_t* r, Line& line) { numbers(line, r, 0, 14); }

void sectors_line(const std::uint8_t* r, Line& line) {
    numbers(line, r, 0, 2);
    line.text(", ").texture(r + 4).text(", ").texture(r + 12);
    numbers(line, r, 10, 3);
}

struct SectionFormat {
    std::string_view name;
    const char* header;
    std::size_t record_size;         // 0: hex lines
    void (*format)(const std::uint8_t*, Line&);
};

constexpr std::array<SectionFormat, 10> kSections = {{
    {"THINGS", "[THINGS] FORMAT: X, Y, ANGLE, TYPE, ATTRIBUTES", 10, things_line},
    {"LINEDEFS", "[LINEDEFS] FORMAT: FROM VERTEX, TO VERTEX, ATTRIBUTES, TYPE, TAG, RIGHT SIDEDEF, LEFT SIDEDEF", 14,
     linedefs_line},
    {"SIDEDEFS", "[SIDEDEFS] FORMAT: X, Y, UPPER TEXTURE, LOWER TEXTURE, FULL TEXTURE, FACING SECTOR", 30,
     sidedefs_line},
    {"VERTEXES", "[VERTEXES] FORMAT: X, Y", 4, vertexes_line},
    {"SEGS", "[SEGS] FORMAT: FROM VERTEX, TO VERTEX, ANGLE, LINEDEF, DIRECTION, OFFSET", 12, segs_line},
    {"SSECTORS", "[SSECTORS] FORMAT: SEG COUNT, SEG START", 4, vertexes_line},
    {"NODES",
     "[NODES] FORMAT: X, Y, DX, DY, RIGHT: Y_UPP,Y_LOW,X_LOW,X_UPP LEFT: Y_UPP,Y_LOW,X_LOW,X_UPP, RT_CHILD,LF_CHILD",
     28, nodes_line},
    {"SECTORS",
     "[SECTORS] FORMAT: FLOOR HEIGHT, CEILING HEIGHT, FLOOR TEXTURE, CEILING TEXTURE, BRIGHTNESS, SPECIAL, TAG", 26,
     sectors_line},
    {"REJECT", "[REJECT]", 0, nullptr},
    {"BLOCKMAP", "[BLOCKMAP]", 0, nullptr},
}};

const SectionFormat* find_section(std::string_view name) {
    for (const auto& section : kSections)
        if (section.name == name) return &section;
    return nullptr;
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

bool write_records(const SectionFormat& section, InputFile& archive, std::int32_t size, LineSink& sink) {
    const std::size_t record = section.record_size;
    const std::int64_t whole = static_cast<std::int64_t>(size) / static_cast<std::int64_t>(record) *
                               static_cast<std::int64_t>(record);
    Line line;
    return read_blocks(archive, whole, record, [&](const std::uint8_t* bytes, std::size_t count) {
        for (std::size_t at = 0; at + record <= count; at += record) {
            line.clear();
            section.format(bytes + at, line);
            sink.line(line.data(), line.size());
        }
    });
}

bool write_hex(InputFile& archive, std::int32_t size, LineSink& sink) {
    // Blocks hold whole lines, so only the very last line can be partial.
    return read_blocks(archive, size, kHexPerLine,
                       [&](const std::uint8_t* bytes, std::size_t count) { sink.append(hex_lines(bytes, count)); });
}

}  // namespace

std::string attribute_string(std::uint16_t flags) {
    std::string text(16, '0');
    put_attributes(text.data(), flags);
    return text;
}

std::string hex_lines(const std::uint8_t* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(count * 2 + (count / kHexPerLine + 1) * 2);
    for (std::size_t at = 0; at < count; ++at) {
        text.push_back(kDigits[bytes[at] >> 4]);
        text.push_back(kDigits[bytes[at] & 0x0F]);
        if ((at + 1) % kHexPerLine == 0 || at + 1 == count) text += "\r\n";
    }
    return text;
}

bool write_map_section(std::string_view name, InputFile& archive, std::int32_t size, OutputFile& out) {
    const SectionFormat* section = find_section(name);
    if (!section) return true;
    LineSink sink(out);
    sink.line(section->header);
    if (size <= 0) return true;
    return section->record_size ? write_records(*section, archive, size, sink) : write_hex(archive, size, sink);
}

}  // namespace wad::wadout
