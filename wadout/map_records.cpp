#include "map_records.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "little_endian.h"

namespace {

constexpr std::size_t kTextBlock = 1 << 15;  // text is written out in blocks of about this size
constexpr std::size_t kReadBlock = 1 << 15;  // bytes of an entry read at a time (at most)
constexpr std::size_t kHexPerLine = 32;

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

using Line = std::array<char, 512>;

int field(const std::uint8_t* record, int index) { return le::s16(record + 2 * index); }

// A texture name field: up to 8 characters, ending at the first NUL.
std::array<char, 9> texture(const std::uint8_t* field_bytes) {
    std::array<char, 9> name{};
    std::copy(field_bytes, field_bytes + 8, name.begin());
    return name;
}

int things_line(const std::uint8_t* r, Line& line) {
    return std::snprintf(line.data(), line.size(), "%6d, %6d, %6d,% 6d, %s", field(r, 0), field(r, 1),
                         field(r, 2), field(r, 3), attribute_string(le::u16(r + 8)).c_str());
}

int linedefs_line(const std::uint8_t* r, Line& line) {
    return std::snprintf(line.data(), line.size(), "%6d, %6d, %s, %6d, %6d, %6d, %6d", field(r, 0), field(r, 1),
                         attribute_string(le::u16(r + 4)).c_str(), field(r, 3), field(r, 4), field(r, 5),
                         field(r, 6));
}

int sidedefs_line(const std::uint8_t* r, Line& line) {
    return std::snprintf(line.data(), line.size(), "%6d, %6d, %-8s, %-8s, %-8s, %6d", field(r, 0), field(r, 1),
                         texture(r + 4).data(), texture(r + 12).data(), texture(r + 20).data(), field(r, 14));
}

int vertexes_line(const std::uint8_t* r, Line& line) {
    return std::snprintf(line.data(), line.size(), "%6d, %6d", field(r, 0), field(r, 1));
}

int segs_line(const std::uint8_t* r, Line& line) {
    return std::snprintf(line.data(), line.size(), "%6d, %6d, %6d, %6d, %6d, %6d", field(r, 0), field(r, 1),
                         field(r, 2), field(r, 3), field(r, 4), field(r, 5));
}

int nodes_line(const std::uint8_t* r, Line& line) {
    int length = 0;
    for (int i = 0; i < 14; ++i)
        length += std::snprintf(line.data() + length, line.size() - static_cast<std::size_t>(length),
                                i == 0 ? "%6d" : ", %6d", field(r, i));
    return length;
}

int sectors_line(const std::uint8_t* r, Line& line) {
    return std::snprintf(line.data(), line.size(), "%6d, %6d, %-8s, %-8s, %6d, %6d, %6d", field(r, 0), field(r, 1),
                         texture(r + 4).data(), texture(r + 12).data(), field(r, 10), field(r, 11), field(r, 12));
}

struct SectionFormat {
    std::string_view name;
    const char* header;
    std::size_t record_size;         // 0: hex lines
    int (*format)(const std::uint8_t*, Line&);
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
    Line line{};
    return read_blocks(archive, whole, record, [&](const std::uint8_t* bytes, std::size_t count) {
        for (std::size_t at = 0; at + record <= count; at += record)
            sink.line(line.data(), section.format(bytes + at, line));
    });
}

bool write_hex(InputFile& archive, std::int32_t size, LineSink& sink) {
    // Blocks hold whole lines, so only the very last line can be partial.
    return read_blocks(archive, size, kHexPerLine,
                       [&](const std::uint8_t* bytes, std::size_t count) { sink.append(hex_lines(bytes, count)); });
}

}  // namespace

std::string attribute_string(std::uint16_t flags) {
    std::string text;
    for (unsigned mask = 0x8000; mask != 0; mask >>= 1) text.push_back((flags & mask) ? '1' : '0');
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
