// Header loop and section readers of the text map import.
#include "rawgen/map_import.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "common/failure.h"
#include "common/little_endian.h"
#include "common/map_format.h"
#include "rawgen/conversion_files.h"
#include "rawgen/scan_data_string.h"

namespace wad::rawgen {

namespace {

constexpr std::size_t kLineChars = 499;

// The line printed when a section has been read, by slot.
constexpr std::array<const char*, kMapSlots> kSectionMessages = {
    "THINGS : %ld bytes\n", "LINEDEFS : %ld bytes\n", "SIDEDEFS : %ld bytes\n", "VERTEXES: %ld bytes\n",
    "SEGS: %ld bytes\n",    "SSECTORS: %ld bytes\n",  "NODES: %ld bytes\n",     "SECTORS : %ld bytes\n",
    "REJECT : %ld bytes\n", "BLOCKMAP : %ld bytes\n"};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Only spaces, tabs and line ends (or nothing, when a NUL cut the line).
bool is_blank_line(std::string_view line) { return line.find_first_not_of(" \t\r\n") == std::string_view::npos; }

class MapConversion {
public:
    MapConversion(const ConvertibleName& name, InputFile& input, OutputFile& out, Console& console)
        : name_(name), lines_(input), out_(out), console_(console) {}

    // False, with the message printed, when the text is refused.
    bool run() {
        const std::array<std::uint8_t, MapSectionTable::kSize> zeros{};
        out_.write(zeros.data(), zeros.size());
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
        std::array<std::uint8_t, MapSectionTable::kSize> table{};
        table_.encode(table.data());
        out_.seek(0);
        out_.write(table.data(), table.size());
        return true;
    }

private:
    // The next line piece becomes the current line; false at the end. A
    // byte-order mark before the first line (as Windows editors save UTF-8)
    // is passed over.
    bool advance() {
        if (line_ended_) ++line_number_;
        const std::int64_t start = lines_.position();
        if (!lines_.read_line(kLineChars, current_)) return false;
        const std::int64_t consumed = lines_.position() - start;
        if (start == 0 && current_.starts_with(kByteOrderMark)) current_.erase(0, kByteOrderMark.size());
        line_ended_ = consumed < static_cast<std::int64_t>(kLineChars) || ends_in_line_feed(consumed);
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
        console_.print(kSectionMessages[section.slot], static_cast<long>(count));
        return true;
    }

    std::uint32_t write_record(const MapSectionFormat& section) {
        if (!scan_data_string(current_, section.letters, fields_))
            throw Failure(scanning_error_message(name_.found, line_number_, current_));
        // The largest record (NODES) is 28 bytes.
        std::uint8_t record[32];
        std::size_t size = 0;
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            const char letter = section.letters[i];
            if (letter == 'd') {
                le::put16(record + size, static_cast<std::uint16_t>(fields_[i].number));
            } else if (letter == 'a') {
                le::put16(record + size, attribute_bits(fields_[i].text));
            } else {
                const auto name = name_field(fields_[i].text);
                std::memcpy(record + size, name.data(), name.size());
            }
            size += map_field_size(letter);
        }
        return emit(record, size);
    }

    std::uint32_t write_hex_line() {
        const auto bytes = hex_line_bytes(current_);
        return emit(bytes.data(), bytes.size());
    }

    std::uint32_t emit(const void* data, std::size_t size) {
        out_.write(data, size);
        length_ += static_cast<std::uint32_t>(size);
        return static_cast<std::uint32_t>(size);
    }

    bool ends_early() {
        console_.print("Map file %s ends before [END].\n", name_.found.c_str());
        return false;
    }

    bool refuse_line() {
        std::string shown = current_;
        while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
        console_.print("Map file %s holds a line that is no section header: %s\n", name_.found.c_str(),
                       shown.c_str());
        return false;
    }

    const ConvertibleName& name_;
    InputFile& lines_;
    OutputFile& out_;
    Console& console_;
    std::string current_;
    long line_number_ = 0;     // of the current line, from 1
    bool line_ended_ = true;   // the piece read last ended its line
    std::vector<ScannedField> fields_;  // the scanner's results, kept from line to line
    std::uint32_t length_ = 0;
    MapSectionTable table_;
};

}  // namespace

bool import_map(const ConvertibleName& name, Console& console) {
    ConversionFiles files = open_conversion_files(name, console, "Can't open files.");
    console.print("\n");
    MapConversion conversion(name, files.input, files.output.out(), console);
    if (!conversion.run()) return false;
    files.output.commit();
    return true;
}

}  // namespace wad::rawgen
