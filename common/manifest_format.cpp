// Writing and reading the manifest's lines: the kind line, entry names with
// their escapes, paths, comments and blank lines.
#include "common/manifest_format.h"

#include "common/ascii_case.h"

namespace wad {

namespace {

// Line ends count as blanks, so read_manifest_line trims CR LF, a lone LF or no line end at all
// the same way.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A byte a name writes as itself.
bool plain_name_byte(std::uint8_t byte) { return byte > 32 && byte < 127 && byte != '\\' && byte != '#'; }

// Gives -1 for a character that is no hex digit, which unescape_name tests before it combines two
// digits. Both letter cases are read, though the writer uses upper case only.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The name's bytes from its written form, or nothing (why set).
std::optional<std::string> unescape_name(std::string_view text, std::string& why) {
    std::string bytes;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c != '\\') {
            bytes.push_back(c);
            continue;
        }
        if (at + 1 < text.size() && text[at + 1] == '\\') {
            bytes.push_back('\\');
            ++at;
            continue;
        }
        // The length test comes first, so both digits exist before they are looked at: `\x5` at
        // the end of a name falls through to the error. `\x5B` gives 5 * 16 + 11 = 91, the byte
        // '['.
        if (at + 3 < text.size() && (text[at + 1] == 'x' || text[at + 1] == 'X') && hex_value(text[at + 2]) >= 0 &&
            hex_value(text[at + 3]) >= 0) {
            bytes.push_back(static_cast<char>(hex_value(text[at + 2]) * 16 + hex_value(text[at + 3])));
            at += 3;
            continue;
        }
        why = "a backslash in a name that is neither \\\\ nor \\x and two hex digits";
        return std::nullopt;
    }
    // Measured after the escapes are resolved: eight bytes written as `\xHH` take 32 characters
    // and still pass. The copy into the name's field relies on this limit.
    if (bytes.size() > 8) {
        why = "a name longer than 8 bytes";
        return std::nullopt;
    }
    // There is a first byte to test, since the caller passes at least one character and each turn
    // of the loop that goes on adds a byte.
    if (bytes[0] == '\0') {
        why = "a name that begins with a NUL byte";
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

ArchiveKind archive_kind_of(const WadHeader& header) {
    return header.identification[0] == 'I' ? ArchiveKind::iwad : ArchiveKind::pwad;
}

const char* archive_kind_text(ArchiveKind kind) { return kind == ArchiveKind::iwad ? "IWAD" : "PWAD"; }

// Only NULs at the end are dropped; one with more name after it comes out as `\x00`. Escaping
// blanks and '#' keeps the reader from ending the name early or taking the line for a comment.
std::string escaped_entry_name(const EntryName& name) {
    std::size_t length = name.field.size();
    while (length > 0 && name.field[length - 1] == 0) --length;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t byte = name.field[i];
        if (plain_name_byte(byte)) {
            text.push_back(static_cast<char>(byte));
        } else if (byte == '\\') {
            text += "\\\\";
        } else {
            text += "\\x";
            text.push_back(kHex[byte >> 4]);
            text.push_back(kHex[byte & 15]);
        }
    }
    return text;
}

std::string manifest_kind_line(ArchiveKind kind) { return std::string(archive_kind_text(kind)) + "\r\n"; }

std::string manifest_entry_line(const EntryName& name, const std::string& path) {
    std::string line = escaped_entry_name(name);
    // A 6-character name gets 4 blanks, so its path starts at offset 10; an escaped name of 10 or
    // more still gets the one blank the reader needs to split them.
    if (!path.empty()) {
        // The paths line up in a column where the names leave room.
        line.append(line.size() < 10 ? 10 - line.size() : 1, ' ');
        line += path;
    }
    return line + "\r\n";
}

std::string manifest_comment_line(std::string_view text) { return "# " + std::string(text) + "\r\n"; }

std::optional<ManifestLine> read_manifest_line(std::string_view text, bool kind_seen, std::string& why) {
    std::size_t at = 0;
    while (at < text.size() && is_blank(text[at])) ++at;
    std::size_t end = text.size();
    while (end > at && is_blank(text[end - 1])) --end;
    ManifestLine line;
    // '#' opens a comment only as the first character that is not blank; later in the line it
    // belongs to the name or path.
    if (at == end || text[at] == '#') return line;

    std::size_t name_end = at;
    while (name_end < end && !is_blank(text[name_end])) ++name_end;
    const std::string_view first = text.substr(at, name_end - at);
    if (!kind_seen) {
        const bool iwad = first == "IWAD";
        // The kind must stand alone and in upper case: "IWAD x" is refused. Once the kind is seen,
        // "IWAD" reads as an entry name.
        if ((!iwad && first != "PWAD") || name_end != end) {
            why = "the archive's kind (IWAD or PWAD) must come before the entries";
            return std::nullopt;
        }
        line.type = ManifestLine::Type::kind;
        line.kind = iwad ? ArchiveKind::iwad : ArchiveKind::pwad;
        return line;
    }
    const auto bytes = unescape_name(first, why);
    if (!bytes) return std::nullopt;
    line.type = ManifestLine::Type::entry;
    for (std::size_t i = 0; i < bytes->size(); ++i) line.name.field[i] = static_cast<std::uint8_t>((*bytes)[i]);
    // Only the blanks between name and path are skipped, so a path may hold blanks itself. With no
    // path, path_at reaches end and the path is empty.
    std::size_t path_at = name_end;
    while (path_at < end && is_blank(text[path_at])) ++path_at;
    line.path = std::string(text.substr(path_at, end - path_at));
    return line;
}

bool path_has_extension(std::string_view path, std::string_view extension) {
    const std::size_t slash = path.find_last_of('/');
    // Cutting to the last part first keeps a dot in a folder's name from counting: "a.PCX/b" has
    // no extension.
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = last.find_last_of('.');
    if (dot == std::string_view::npos) return false;
    return ascii_uppercase(std::string(last.substr(dot + 1))) == ascii_uppercase(std::string(extension));
}

}  // namespace wad
