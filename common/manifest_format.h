// The manifest of an archive's tree (MANIFEST.TXT): plain text a person can
// edit, that names the archive's kind and, in directory order, every entry
// with the file it comes from. wadout -w writes it; wadput -b builds from it.
//
//     # a comment (blank lines are allowed too)
//     IWAD                          the kind: IWAD or PWAD, before any entry
//     S_START                       an entry with no file: an empty entry
//     TROOA1   sprites/TROOA1.PCX   an entry and its file, relative to the manifest
//     VILE\\1  sprites/VILE!1~2.PCX  the name's backslash doubled
//     MAP01    maps/MAP01.MAP       a map: the marker and its ten entries
//
// A name is the entry's exact 8-byte field (trailing NUL bytes left out),
// written as its characters, with `\\` for a backslash and `\xHH` for any
// byte that is not a printable character other than '#' (a blank, a
// control byte, a byte from 127 up, a NUL followed by more name). The path
// is the rest of the line after the blanks that follow the name, trailing
// blanks cut.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/wad_records.h"

namespace wad {

inline constexpr const char* kManifestFileName = "MANIFEST.TXT";

enum class ArchiveKind { iwad, pwad };

// The kind the header's first byte gives: 'I' an IWAD, anything else a PWAD.
ArchiveKind archive_kind_of(const WadHeader& header);
// "IWAD" or "PWAD".
const char* archive_kind_text(ArchiveKind kind);

// The name as the manifest writes it.
std::string escaped_entry_name(const EntryName& name);

// The lines wadout writes, each ended with CR LF.
std::string manifest_kind_line(ArchiveKind kind);
std::string manifest_entry_line(const EntryName& name, const std::string& path);
std::string manifest_comment_line(std::string_view text);

// One line of a manifest as read (its CR LF or LF already removed or not).
struct ManifestLine {
    enum class Type { nothing, kind, entry };
    Type type = Type::nothing;  // nothing: a blank line or a comment
    ArchiveKind kind = ArchiveKind::pwad;
    EntryName name;
    std::string path;  // empty for an empty entry
};

// Reads one line. `kind_seen` tells whether the kind line has been read:
// before it the first line that is no comment must be the kind, after it
// every such line is an entry. A line that breaks the grammar returns
// nothing and sets `why` ("a name longer than 8 bytes", ...).
std::optional<ManifestLine> read_manifest_line(std::string_view text, bool kind_seen, std::string& why);

// True when the path's extension (after its last '.', in its last part)
// equals `extension` without regard to case ("MAP", "PCX").
bool path_has_extension(std::string_view path, std::string_view extension);

}  // namespace wad
