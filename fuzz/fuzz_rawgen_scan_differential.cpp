// The data string scanner against a plain reference written byte by byte
// from its rules: both must agree on every line. The first byte chooses how
// many fields there are, the next two which of them are numbers; the rest
// is the line, scanned where it lies (so a read past its end is caught) into
// fresh results and again, from a later start, into the same results.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rawgen/scan_data_string.h"

using namespace wad::rawgen;

namespace {

struct Field {
    std::int16_t number = 0;
    std::string text;
};

// Each field: the bytes up to a ',' or a control character other than the
// tab (below 31) or a code of 128 and above, or the line's end; spaces and
// tabs dropped, the first kFieldRoom other bytes kept. A number is an
// optional sign and the digits after it, up to the first non-digit of the
// kept bytes, wrapped to 32 bits and then its low 16 bits kept. The line
// ends at a NUL; a field due where it has ended is missing.
bool reference_scan(std::string_view line, std::string_view letters, std::vector<Field>& fields) {
    line = line.substr(0, line.find('\0'));
    fields.assign(letters.size(), Field{});
    std::size_t at = 0;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (at >= line.size()) return false;
        std::string kept;
        for (; at < line.size(); ++at) {
            const auto c = static_cast<unsigned char>(line[at]);
            if (c == ',' || (c < 31 && c != '\t') || c >= 128) break;
            if (c != ' ' && c != '\t' && kept.size() < kFieldRoom) kept += static_cast<char>(c);
        }
        if (at < line.size()) ++at;
        if (letters[i] != 'd') {
            fields[i].text = kept;
            continue;
        }
        std::size_t k = 0;
        const bool negative = !kept.empty() && kept[0] == '-';
        if (!kept.empty() && (kept[0] == '-' || kept[0] == '+')) k = 1;
        std::uint32_t value = 0;
        for (; k < kept.size() && kept[k] >= '0' && kept[k] <= '9'; ++k)
            value = value * 10u + static_cast<std::uint32_t>(kept[k] - '0');
        if (negative) value = 0u - value;
        fields[i].number = static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu));
    }
    return true;
}

void check(std::string_view line, const std::string& letters, std::vector<ScannedField>& fields) {
    std::vector<Field> expected;
    const bool complete = reference_scan(line, letters, expected);
    if (scan_data_string(line, letters, fields) != complete) __builtin_trap();
    if (!complete) return;
    if (fields.size() != letters.size()) __builtin_trap();
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (letters[i] == 'd' ? fields[i].number != expected[i].number : fields[i].text != expected[i].text)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    std::string letters(data[0] % 16 + 1, 's');
    const unsigned numbers = data[1] | (data[2] << 8u);
    for (std::size_t i = 0; i < letters.size(); ++i)
        if (numbers & (1u << i)) letters[i] = 'd';
    const std::string_view line(reinterpret_cast<const char*>(data + 3), size - 3);
    std::vector<ScannedField> fields;
    check(line, letters, fields);
    check(line.substr(line.size() / 3), letters, fields);
    return 0;
}
