// The data string scanner against a plain reference written byte by byte
// from its rules: both must agree on every line, in its results and in the
// map record it makes. The first byte chooses how many fields there are, the
// next four their letters ('d', 'a', 'n' or 's', two bits each); the rest is
// the line, scanned where it lies (so a read past its end is caught) into
// fresh results and again, from a later start, into the same results.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/little_endian.h"
#include "common/map_format.h"
#include "rawgen/scan_data_string.h"

using namespace wad;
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

// The record bytes the reference's fields make, as the map import makes them.
std::vector<std::uint8_t> reference_record(const std::string& letters, const std::vector<Field>& fields) {
    std::vector<std::uint8_t> record;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        std::uint8_t bytes[8];
        std::size_t size = 2;
        if (letters[i] == 'd') {
            le::put16(bytes, static_cast<std::uint16_t>(fields[i].number));
        } else if (letters[i] == 'a') {
            le::put16(bytes, attribute_bits(fields[i].text));
        } else {
            const auto name = name_field(fields[i].text);
            std::memcpy(bytes, name.data(), name.size());
            size = name.size();
        }
        record.insert(record.end(), bytes, bytes + size);
    }
    return record;
}

void check(std::string_view line, const std::string& letters, std::vector<ScannedField>& fields) {
    std::vector<Field> expected;
    const bool complete = reference_scan(line, letters, expected);
    if (scan_data_string(line, letters, fields) != complete) __builtin_trap();
    std::uint8_t record[8 * 16];
    const auto size = scan_map_record(line, letters, record);
    if (size.has_value() != complete) __builtin_trap();
    if (!complete) return;
    if (fields.size() != letters.size()) __builtin_trap();
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (letters[i] == 'd' ? fields[i].number != expected[i].number : fields[i].text != expected[i].text)
            __builtin_trap();
    }
    if (std::vector<std::uint8_t>(record, record + *size) != reference_record(letters, expected)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    std::string letters(data[0] % 16 + 1, 's');
    const std::uint32_t codes = le::u32(data + 1);
    for (std::size_t i = 0; i < letters.size(); ++i) letters[i] = "dans"[(codes >> (2 * i)) & 3];
    const std::string_view line(reinterpret_cast<const char*>(data + 5), size - 5);
    std::vector<ScannedField> fields;
    check(line, letters, fields);
    check(line.substr(line.size() / 3), letters, fields);
    return 0;
}
