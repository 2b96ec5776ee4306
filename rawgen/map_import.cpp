// Header loop and section readers of the text map import.
#include "rawgen/map_import.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "common/failure.h"
#include "common/little_endian.h"
#include "rawgen/conversion_files.h"
#include "rawgen/map_fields.h"
#include "rawgen/map_sections.h"
#include "rawgen/scan_data_string.h"

namespace wad::rawgen {

namespace {

constexpr std::size_t kLineChars = 499;
constexpr std::size_t kTableSize = 8 * kMapSlots;

// A hex digit's value: 'A' to 'F' give 10 to 15, every other character its
// code minus that of '0'.
int hex_value(unsigned char c) { return c >= 'A' && c <= 'F' ? c - 'A' + 10 : c - '0'; }

bool is_visible(unsigned char c) { return c >= 33 && c <= 127; }

class MapConversion {
public:
    MapConversion(const ConvertibleName& name, InputFile& input, OutputFile& out, Console& console)
        : name_(name), lines_(input), out_(out), console_(console) {}

    // False, with the message printed, when the text is refused.
    bool run() {
        const std::array<std::uint8_t, kTableSize> zeros{};
        out_.write(zeros.data(), zeros.size());
        length_ = kTableSize;
        if (!advance()) return ends_early();
        for (;;) {
            bool matched = false;
            for (const MapSection& section : kMapSections) {
                if (!current_.starts_with(section.header)) continue;
                matched = true;
                if (!read_section(section)) return ends_early();
            }
            if (current_.starts_with(kMapEnd)) break;
            // A line no header matched would be tested again and again.
            if (!matched) return refuse_line();
        }
        std::array<std::uint8_t, kTableSize> table{};
        for (int slot = 0; slot < kMapSlots; ++slot) {
            le::put32(&table[4 * slot], positions_[slot]);
            le::put32(&table[4 * (kMapSlots + slot)], lengths_[slot]);
        }
        out_.seek(0);
        out_.write(table.data(), table.size());
        return true;
    }

private:
    // The next line piece becomes the current line; false at the end.
    bool advance() {
        return lines_.read_line(kLineChars, current_);
    }

    // Reads the section's lines up to the next line that begins with '[';
    // false when the text ends first.
    bool read_section(const MapSection& section) {
        const std::uint32_t position = length_;
        std::uint32_t count = 0;
        for (;;) {
            if (!advance()) return false;
            if (!current_.empty() && current_[0] == '[') break;
            count += section.letters.empty() ? write_hex_line() : write_record(section);
        }
        positions_[section.slot] = position;
        lengths_[section.slot] = count;
        console_.print(section.message, static_cast<long>(count));
        return true;
    }

    std::uint32_t write_record(const MapSection& section) {
        scan_data_string(current_, section.letters, fields_);
        // The largest record (NODES) is 28 bytes; a name field takes 8.
        std::uint8_t record[8 * 14];
        std::size_t size = 0;
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (section.letters[i] == 'd') {
                le::put16(record + size, static_cast<std::uint16_t>(fields_[i].number));
                size += 2;
            } else if (section.texts == SectionText::Attributes) {
                le::put16(record + size, attribute_bits(fields_[i].text));
                size += 2;
            } else {
                const auto name = name_field(fields_[i].text);
                std::memcpy(record + size, name.data(), name.size());
                size += name.size();
            }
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
    std::vector<ScannedField> fields_;  // the scanner's results, kept from line to line
    std::uint32_t length_ = 0;
    std::array<std::uint32_t, kMapSlots> positions_{};
    std::array<std::uint32_t, kMapSlots> lengths_{};
};

}  // namespace

std::vector<std::uint8_t> hex_line_bytes(std::string_view line) {
    std::vector<std::uint8_t> bytes;
    line = line.substr(0, line.find('\0'));
    // A line that begins with a space, a control character or a code of 128
    // or more is skipped.
    if (line.empty() || !is_visible(static_cast<unsigned char>(line[0]))) return bytes;
    std::size_t i = 0;
    // An unpaired last digit (no visible character after it) is dropped.
    while (i + 1 < line.size() && is_visible(static_cast<unsigned char>(line[i])) &&
           is_visible(static_cast<unsigned char>(line[i + 1]))) {
        const int value = hex_value(static_cast<unsigned char>(line[i])) * 16 +
                          hex_value(static_cast<unsigned char>(line[i + 1]));
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        i += 2;
    }
    return bytes;
}

bool import_map(const ConvertibleName& name, Console& console) {
    ConversionFiles files = open_conversion_files(name, console, "Can't open files.");
    console.print("\n");
    MapConversion conversion(name, files.input, files.output.out(), console);
    if (!conversion.run()) return false;
    files.output.commit();
    return true;
}

}  // namespace wad::rawgen
