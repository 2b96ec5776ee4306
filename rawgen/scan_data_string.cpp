// The field rules of the data string scanner.
#include "rawgen/scan_data_string.h"

#include "common/failure.h"

namespace wad::rawgen {

namespace {

// A ',' ends a field, and so do control characters (below 31) other than
// the tab and codes of 128 and above; CR and LF are among them.
bool ends_field(unsigned char c) { return c == ',' || (c < 31 && c != '\t') || c >= 128; }

// Spaces and tabs inside a field are dropped wherever they stand, so a text
// whose ", " an editor turned into ",\t" reads the same.
bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }

// An optional sign, then digits up to the first non-digit; the value is kept
// in 32 bits (wrapping), of which the low 16 are the field.
std::int16_t decimal_field(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    if (negative) value = 0u - value;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu));
}

}  // namespace

std::string scanning_error_message(const std::string& file, long line_number, std::string_view line) {
    return format_text("Error in scanning data string in %s, line %ld\n", file.c_str(), line_number) +
           std::string(line.substr(0, line.find('\0')));
}

std::optional<std::vector<ScannedField>> scan_data_string(std::string_view line, std::string_view letters) {
    std::vector<ScannedField> fields;
    if (!scan_data_string(line, letters, fields)) return std::nullopt;
    return fields;
}

bool scan_data_string(std::string_view line, std::string_view letters, std::vector<ScannedField>& fields) {
    // The text ends at a NUL, as a C string does.
    line = line.substr(0, line.find('\0'));
    fields.resize(letters.size());
    std::size_t position = 0;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (position >= line.size()) return false;
        char collected[kFieldRoom];
        std::size_t length = 0;
        while (position < line.size() && !ends_field(static_cast<unsigned char>(line[position]))) {
            const char c = line[position++];
            if (!is_blank(static_cast<unsigned char>(c)) && length < kFieldRoom) collected[length++] = c;
        }
        if (letters[i] == 'd')
            fields[i].number = decimal_field(std::string_view(collected, length));
        else
            fields[i].text.assign(collected, length);
        if (position < line.size()) ++position;  // over the ',' or control character
    }
    return true;
}

}  // namespace wad::rawgen
