// The field rules of the data string scanner.
#include "rawgen/scan_data_string.h"

#include "common/failure.h"

namespace wad::rawgen {

namespace {

// A ',' ends a field, and so do control characters (below 31) other than
// the tab and codes of 128 and above; CR and LF are among them.
constexpr bool ends_field(unsigned char c) { return c == ',' || (c < 31 && c != '\t') || c >= 128; }

// Spaces and tabs inside a field are dropped wherever they stand, so a text
// whose ", " an editor turned into ",\t" reads the same.
constexpr bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }

// What each byte is to the scanner, looked up once per byte.
enum class ByteKind : std::uint8_t { kept, blank, end };
struct ByteKinds {
    ByteKind kind[256];
};
constexpr ByteKinds make_byte_kinds() {
    ByteKinds kinds{};
    for (int c = 0; c < 256; ++c) {
        const auto byte = static_cast<unsigned char>(c);
        kinds.kind[c] = ends_field(byte) ? ByteKind::end : is_blank(byte) ? ByteKind::blank : ByteKind::kept;
    }
    return kinds;
}
constexpr ByteKinds kByteKinds = make_byte_kinds();
ByteKind kind_of(char c) { return kByteKinds.kind[static_cast<unsigned char>(c)]; }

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

namespace {

// A 'd' field read straight off the line with the rules above (blanks
// dropped, the first kFieldRoom other characters kept, an optional sign and
// the digits up to the first non-digit of those), no text collected.
std::int16_t scan_number(std::string_view line, std::size_t& position) {
    // The usual field, as the text map and picture header files hold it:
    // spaces, then a sign and digits that the field's end follows at once.
    // What it yields is what the rules below yield; any other field takes
    // them.
    std::size_t at = position;
    while (at < line.size() && line[at] == ' ') ++at;
    const std::size_t start = at;
    const bool minus = at < line.size() && line[at] == '-';
    if (at < line.size() && (line[at] == '-' || line[at] == '+')) ++at;
    std::uint32_t quick = 0;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9')
        quick = quick * 10u + static_cast<std::uint32_t>(line[at++] - '0');
    if (at - start <= kFieldRoom && (at == line.size() || kind_of(line[at]) == ByteKind::end)) {
        position = at;
        if (minus) quick = 0u - quick;
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(quick & 0xFFFFu));
    }

    enum class State { first, digits, done } state = State::first;
    bool negative = false;
    std::uint32_t value = 0;
    std::size_t length = 0;
    for (; position < line.size(); ++position) {
        const ByteKind kind = kind_of(line[position]);
        if (kind == ByteKind::end) break;
        if (kind == ByteKind::blank || length == kFieldRoom) continue;
        const auto c = static_cast<unsigned char>(line[position]);
        ++length;
        const bool digit = c >= '0' && c <= '9';
        if (state == State::first) {
            state = State::digits;
            if (c == '+' || c == '-') negative = c == '-';
            else if (digit) value = static_cast<std::uint32_t>(c - '0');
            else state = State::done;
        } else if (state == State::digits) {
            if (digit) value = value * 10u + static_cast<std::uint32_t>(c - '0');
            else state = State::done;
        }
    }
    if (negative) value = 0u - value;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu));
}

}  // namespace

bool scan_data_string(std::string_view line, std::string_view letters, std::vector<ScannedField>& fields) {
    // The text ends at a NUL, as a C string does.
    line = line.substr(0, line.find('\0'));
    fields.resize(letters.size());
    std::size_t position = 0;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (position >= line.size()) return false;
        if (letters[i] == 'd') {
            fields[i].number = scan_number(line, position);
        } else {
            char collected[kFieldRoom];
            std::size_t length = 0;
            for (; position < line.size(); ++position) {
                const ByteKind kind = kind_of(line[position]);
                if (kind == ByteKind::end) break;
                if (kind == ByteKind::kept && length < kFieldRoom) collected[length++] = line[position];
            }
            fields[i].text.assign(collected, length);
        }
        if (position < line.size()) ++position;  // over the ',' or control character
    }
    return true;
}

}  // namespace wad::rawgen
