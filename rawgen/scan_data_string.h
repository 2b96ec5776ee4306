// Splits a comma-separated text line into numbers and texts by a string of
// format letters: 'd' makes a field a 16-bit number, any other letter a text.
// Used for the record lines of text map files, which it can also turn
// straight into their records' bytes, and for picture header files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wad::rawgen {

struct ScannedField {
    std::int16_t number = 0;  // for 'd' fields: the low 16 bits of the value
    std::string text;         // for other fields: the collected characters
};

// A field keeps at most this many characters once its blanks (spaces and
// tabs) are dropped; the rest of a longer one is passed over.
inline constexpr std::size_t kFieldRoom = 39;

// One result per letter; nothing when the line holds too few fields.
std::optional<std::vector<ScannedField>> scan_data_string(std::string_view line, std::string_view letters);
// The same into results the caller keeps from line to line; false when the
// line holds too few fields.
bool scan_data_string(std::string_view line, std::string_view letters, std::vector<ScannedField>& fields);

// A text map record line by its section's letters (MapSectionFormat) made
// straight into the record's bytes at `record`, as the map raw entry holds
// them: a 'd' field's number and an 'a' field's attribute bits 16-bit
// little-endian, an 'n' field's text as its 8-byte name. The count of bytes
// made; nothing when the line holds too few fields (the bytes made then are
// of no use).
std::optional<std::size_t> scan_map_record(std::string_view line, std::string_view letters, std::uint8_t* record);

// The message for a line that holds too few fields: "Error in scanning data
// string in FILE, line N", then the line as it was read.
std::string scanning_error_message(const std::string& file, long line_number, std::string_view line);

}  // namespace wad::rawgen
