// The field rules of the data string scanner.
#include "common/shown_text.h"
#include "rawgen/scan_data_string.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/failure.h"
#include "common/little_endian.h"
#include "common/map_format.h"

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
           shown(line.substr(0, line.find('\0')), true);
}

std::optional<std::vector<ScannedField>> scan_data_string(std::string_view line, std::string_view letters) {
    std::vector<ScannedField> fields;
    if (!scan_data_string(line, letters, fields)) return std::nullopt;
    return fields;
}

namespace {

// The usual fields, as the text map and picture header files hold them
// ("   -32," and "  STARTAN3 ,"), are read eight bytes at a time on a
// little-endian machine (the first byte lowest): with a few word operations
// and no branch that depends on how long a run of spaces, digits or letters
// is, where byte loops mispredict at the end of every run. Any other field
// takes the rules byte by byte.
constexpr bool kWordAtATime = std::endian::native == std::endian::little;
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

std::uint64_t word_at(std::string_view line, std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, line.data() + at, sizeof word);
    return word;
}

// The field at `at` when the eight bytes there hold all of it in the usual
// form: spaces, an optional sign, digits, then a byte that ends the field.
// Its number, with `at` moved past that byte (to the line's end when it is a
// NUL, which ends the text); false, with `at` left, for any other field and
// where the text has ended.
// (Made part of each field loop, where `at` and the number stay in registers.)
[[gnu::always_inline]] inline bool number_in_word(std::string_view line, std::size_t& at, std::int16_t& number) {
    if (at + 8 > line.size()) return false;
    const std::uint64_t word = word_at(line, at);
    if ((word & 0xFF) == 0) return false;
    // The first byte that is no space is the lowest that differs from one.
    const std::uint64_t from_spaces = word ^ (kOnes * ' ');
    if (from_spaces == 0) return false;
    const auto lead = static_cast<unsigned>(std::countr_zero(from_spaces) / 8);
    const std::uint64_t field = word >> (8 * lead);  // the bytes from it on, then zeros
    const auto first = static_cast<char>(field);
    const bool minus = first == '-';
    const unsigned sign = (minus || first == '+') ? 1 : 0;
    // Each byte less '0' (by its bits): a digit's byte is its value, any
    // other byte (the zeros shifted in among them) over 9.
    const std::uint64_t digits = (field >> (8 * sign)) ^ (kOnes * '0');
    const std::uint64_t over_9 = (((digits & ~kHighs) + kOnes * (0x80 - 10)) | digits) & kHighs;
    const auto count = static_cast<unsigned>(std::countr_zero(over_9) / 8);
    const unsigned end = lead + sign + count;
    if (end >= 8) return false;
    const auto last = static_cast<char>(word >> (8 * end));
    if (kind_of(last) != ByteKind::end) return false;
    // The digits moved up so that the last is the top byte (the bytes after
    // them shifted out) read as eight digits with zeros before them, which
    // pairs, then fours, then the eight combine. Shifted in two halves, as a
    // shift by all 64 bits (no digits at all) is no shift.
    const unsigned half = 32 - 4 * count;
    std::uint64_t v = (digits << half) << half;
    v = v * 10 + (v >> 8);
    v = ((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
         ((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
        32;
    const auto value = static_cast<std::uint32_t>(v);
    number = static_cast<std::int16_t>(static_cast<std::uint16_t>((minus ? 0u - value : value) & 0xFFFFu));
    // Not made to depend on that byte, so the next field's bytes are loaded
    // before this one is done.
    if (last == '\0') [[unlikely]]
        at = line.size();
    else
        at += end + 1;
    return true;
}

// A 'd' field read straight off the line with the rules above (blanks
// dropped, the first kFieldRoom other characters kept, an optional sign and
// the digits up to the first non-digit of those), no text collected.
std::int16_t scan_number(std::string_view line, std::size_t& position) {
    // The usual field where its word could not take it (near the line's
    // end, or wider than eight bytes): spaces, then a sign and digits that
    // the field's end follows at once. What it yields is what the rules
    // below yield; any other field takes them.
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

// The end of the run of spaces at `at`.
std::size_t spaces_end(std::string_view line, std::size_t at) {
    if constexpr (kWordAtATime) {
        for (; at + 8 <= line.size(); at += 8)
            if (const std::uint64_t others = word_at(line, at) ^ (kOnes * ' '))
                return at + static_cast<std::size_t>(std::countr_zero(others) / 8);
    }
    while (at < line.size() && line[at] == ' ') ++at;
    return at;
}

// The end of the run of bytes at `at` that a text field keeps: the bytes
// that stop it are the blanks and the bytes that end a field (below 31,
// which takes in the tab, ',' and 128 and above). Each test below marks the
// high bit of the bytes less than a bound (a space or ',' once turned into
// 0 by XOR, below 1): a subtraction borrows only from bytes above one that
// is, so the lowest mark of them all is exact, though marks above it need
// not be.
std::size_t kept_end(std::string_view line, std::size_t at) {
    if constexpr (kWordAtATime) {
        for (; at + 8 <= line.size(); at += 8) {
            const std::uint64_t word = word_at(line, at);
            const std::uint64_t spaces = word ^ (kOnes * ' ');
            const std::uint64_t commas = word ^ (kOnes * ',');
            const std::uint64_t stops = (((spaces - kOnes) & ~spaces) | ((commas - kOnes) & ~commas) |
                                         ((word - kOnes * 31) & ~word) | word) &
                                        kHighs;
            if (stops) return at + static_cast<std::size_t>(std::countr_zero(stops) / 8);
        }
    }
    while (at < line.size() && kind_of(line[at]) == ByteKind::kept) ++at;
    return at;
}

// The usual text field, as the text map files hold it ("  STARTAN3 ,"):
// spaces, one run of kept characters, spaces, then the field's end, found a
// run at a time. Its text, a view of the line, with `position` moved to the
// end; nothing, with `position` left, for any other field.
std::optional<std::string_view> text_in_runs(std::string_view line, std::size_t& position) {
    const std::size_t start = spaces_end(line, position);
    const std::size_t kept = kept_end(line, start);
    const std::size_t end = spaces_end(line, kept);
    if (end < line.size() && kind_of(line[end]) != ByteKind::end) return std::nullopt;
    position = end;
    return line.substr(start, std::min(kept - start, kFieldRoom));
}

// Any other field: its kept characters, collected into `room` unless the
// line holds them as they are.
std::string_view scan_text(std::string_view line, std::size_t& position, char (&room)[kFieldRoom]) {
    if (const auto text = text_in_runs(line, position)) return *text;
    std::size_t length = 0;
    for (; position < line.size(); ++position) {
        const ByteKind kind = kind_of(line[position]);
        if (kind == ByteKind::end) break;
        if (kind == ByteKind::kept && length < kFieldRoom) room[length++] = line[position];
    }
    return {room, length};
}

// The fields of the line by the letters, each handed to `take` as it is
// read: take.number(n) for a 'd' field, take.text(letter, text) for any
// other (the text valid during the call). False when the line holds too
// few fields.
template <typename Take>
bool scan_fields(std::string_view line, std::string_view letters, Take& take) {
    std::size_t position = 0;
    for (const char letter : letters) {
        if constexpr (kWordAtATime) {
            std::int16_t number;
            if (letter == 'd' && number_in_word(line, position, number)) {
                take.number(number);
                continue;
            }
        }
        // The text ends at a NUL, as a C string does.
        if (position >= line.size() || line[position] == '\0') return false;
        if (letter == 'd') {
            take.number(scan_number(line, position));
        } else {
            char room[kFieldRoom];
            take.text(letter, scan_text(line, position, room));
        }
        // Over the ',' or control character; a NUL stays, to end the text.
        if (position < line.size() && line[position] != '\0') ++position;
    }
    return true;
}

// Each field into the next of the results.
struct IntoResults {
    ScannedField* field;
    void number(std::int16_t n) { field++->number = n; }
    void text(char, std::string_view text) { field++->text.assign(text); }
};

// Each field into the next bytes of the record.
struct IntoRecord {
    std::uint8_t* at;
    void number(std::int16_t n) { put(static_cast<std::uint16_t>(n)); }
    void text(char letter, std::string_view text) {
        if (letter == 'a') {
            put(attribute_bits(text));
        } else {
            const auto name = name_field(text);
            std::memcpy(at, name.data(), name.size());
            at += name.size();
        }
    }
    void put(std::uint16_t value) {
        le::put16(at, value);
        at += 2;
    }
};

}  // namespace

bool scan_data_string(std::string_view line, std::string_view letters, std::vector<ScannedField>& fields) {
    fields.resize(letters.size());
    IntoResults take{fields.data()};
    return scan_fields(line, letters, take);
}

std::optional<std::size_t> scan_map_record(std::string_view line, std::string_view letters, std::uint8_t* record) {
    IntoRecord take{record};
    if (!scan_fields(line, letters, take)) return std::nullopt;
    return static_cast<std::size_t>(take.at - record);
}

}  // namespace wad::rawgen
