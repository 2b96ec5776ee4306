// Turns map entry records into text lines (fixed-width numbers, texture
// names, attribute strings) and REJECT/BLOCKMAP bytes into hex lines.
#include "wadout/map_records.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "wadout/record_lines.h"

namespace wad::wadout {

namespace {

constexpr std::size_t kTextBlock = 1 << 15;  // text is written out in blocks of about this size
constexpr std::size_t kReadBlock = 1 << 15;  // bytes of an entry read at a time (at most)

// Collects text and writes it to the file in blocks. The last block is
// written by flush(), not on the way out: a write that failed must not be
// tried again (and throw a second time) while its failure is being thrown.
class LineSink {
public:
    explicit LineSink(OutputFile& out) : out_(out), text_(std::make_unique_for_overwrite<char[]>(kTextBlock)) {}

    // Room for up to kTextBlock characters at the end of the text;
    // wrote() says where what was put there ends.
    char* room(std::size_t count) {
        if (size_ + count > kTextBlock) flush();
        return text_.get() + size_;
    }
    void wrote(char* end) { size_ = static_cast<std::size_t>(end - text_.get()); }
    void line(const std::string& text) {
        flush();
        out_.write_text(text);
        out_.write("\r\n", 2);
    }
    void flush() {
        out_.write(text_.get(), size_);
        size_ = 0;
    }

private:
    OutputFile& out_;
    std::unique_ptr<char[]> text_;  // left uninitialised: lines fill it
    std::size_t size_ = 0;
};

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
bool write_records(const MapSectionFormat& section, InputFile& archive, std::int64_t size, LineSink& sink) {
    const std::size_t record = section.record_size;
    const std::size_t line = record_line_length(section);
    const std::size_t per_block = kTextBlock / line;
    return read_blocks(archive, size, record, [&](const std::uint8_t* bytes, std::size_t count) {
        for (std::size_t records = count / record; records > 0;) {
            const std::size_t now = std::min(records, per_block);
            sink.wrote(put_record_lines(section, bytes, now, sink.room(now * line)));
            bytes += now * record;
            records -= now;
        }
    });
}

bool write_hex(InputFile& archive, std::int64_t size, LineSink& sink) {
    // Blocks hold whole lines, so only the very last line can be partial; a
    // block of kReadBlock bytes makes more than kTextBlock characters, so it
    // goes a line at a time.
    return read_blocks(archive, size, kHexBytesPerLine, [&](const std::uint8_t* bytes, std::size_t count) {
        for (std::size_t at = 0; at < count; at += kHexBytesPerLine) {
            const std::size_t now = std::min(kHexBytesPerLine, count - at);
            sink.wrote(put_hex_lines(bytes + at, now, sink.room(hex_lines_length(now))));
        }
    });
}

// A size that is no whole number of records (extended nodes, another map
// format) would lose its tail as records: all of it goes as hex, under the
// hex form of the header.
bool in_hex_form(const MapSectionFormat& section, std::int32_t entry_size) {
    return entry_size > 0 && !section.hex_lines() && entry_size % static_cast<std::int32_t>(section.record_size) != 0;
}

bool as_hex_lines(const MapSectionFormat& section, std::int32_t entry_size) {
    return section.hex_lines() || in_hex_form(section, entry_size);
}

std::string header_line(const MapSectionFormat& section, std::int32_t entry_size) {
    return in_hex_form(section, entry_size) ? hex_form_header(section) : std::string(section.header_line);
}

void write_header(const MapSectionFormat& section, std::int32_t entry_size, LineSink& sink) {
    sink.line(header_line(section, entry_size));
}

// The lines of `count` bytes of an entry of entry_size bytes.
bool write_lines(const MapSectionFormat& section, InputFile& archive, std::int64_t count, std::int32_t entry_size,
                 LineSink& sink) {
    if (count <= 0) return true;
    if (as_hex_lines(section, entry_size)) return write_hex(archive, count, sink);
    return write_records(section, archive, count, sink);
}

}  // namespace

bool write_map_section(const MapSectionFormat& section, InputFile& archive, std::int32_t position, std::int32_t size,
                       OutputFile& out, std::int32_t from) {
    archive.seek(static_cast<std::int64_t>(position) + from);
    LineSink sink(out);
    if (from == 0) write_header(section, size, sink);
    const bool whole = write_lines(section, archive, size - from, size, sink);
    sink.flush();
    return whole;
}

std::size_t map_section_piece_size(const MapSectionFormat& section, std::int32_t entry_size, std::size_t most) {
    const std::size_t line = as_hex_lines(section, entry_size) ? kHexBytesPerLine : section.record_size;
    return std::max(line, most / line * line);
}

namespace {

// The length of the lines of `count` bytes of the entry, the header left out.
std::size_t lines_length(const MapSectionFormat& section, std::int32_t entry_size, std::size_t count) {
    if (as_hex_lines(section, entry_size)) return hex_lines_length(count);
    return count / section.record_size * record_line_length(section);
}

}  // namespace

std::size_t map_section_text_size(const MapSectionFormat& section, std::int32_t entry_size, std::size_t count,
                                  bool first) {
    const std::size_t header = first ? header_line(section, entry_size).size() + 2 : 0;
    return header + lines_length(section, entry_size, count);
}

std::string map_section_text(const MapSectionFormat& section, std::int32_t entry_size,
                             std::span<const std::uint8_t> piece, bool first) {
    // Made to measure and written in place: the texts held at once are most
    // of the export's memory.
    const std::string header = first ? header_line(section, entry_size) + "\r\n" : std::string();
    std::string text(header.size() + lines_length(section, entry_size, piece.size()), '\0');
    char* out = std::copy(header.begin(), header.end(), text.data());
    if (as_hex_lines(section, entry_size))
        put_hex_lines(piece.data(), piece.size(), out);
    else
        put_record_lines(section, piece.data(), piece.size() / section.record_size, out);
    return text;
}

}  // namespace wad::wadout
