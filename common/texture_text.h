// Wall textures as text, both ways: a TEXTUREn entry (with the patch names of
// PNAMES) as texture text in DeuTex's syntax, and PNAMES as one name a line.
// What DeuTex's syntax cannot say rides in trailing ";@ key=value" comments,
// which DeuTex ignores, and what re-encoding would not reproduce in ";@ HEX"
// lines of the entry's bytes. Pure functions of bytes and text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wad {

// The two layouts of TEXTUREn entries: DOOM's (a column-directory field and
// 10-byte patch records) and Strife 1.1's (neither: 6-byte patch records).
enum class TextureLayout { doom, strife };

// The names of PNAMES, each as written in its 8-byte field up to its first
// NUL. Nothing when the bytes are not a PNAMES entry (shorter than its
// count of names says).
std::optional<std::vector<std::string>> pnames_names(const std::vector<std::uint8_t>& bytes);

// PNAMES as text: one name a line, line k index k. Nothing when the bytes
// are not a PNAMES entry.
std::optional<std::string> pnames_to_text(const std::vector<std::uint8_t>& bytes);

// The names of a PNAMES text (comment lines, blank lines and the hex lines
// passed over), and the entry it makes: the hex lines' bytes when the names
// are those the hex lines hold, else the names encoded. `file` names the
// text in error messages ("PNAMES.TXT, line 3: ..."); errors throw Failure.
struct PnamesBuild {
    std::vector<std::string> names;
    std::vector<std::uint8_t> bytes;
};
PnamesBuild pnames_from_text(std::string_view text, const std::string& file);
// The entry for the names, as pnames_from_text encodes them.
std::vector<std::uint8_t> encode_pnames(const std::vector<std::string>& names);

// The index a patch name stands for among the names: the first that is the
// same, else the first that is the same but for ASCII case.
std::optional<std::size_t> patch_index(const std::vector<std::string>& names, std::string_view name);

// A TEXTUREn entry as texture text; `pnames` is the archive's PNAMES entry
// (nothing when it has none, and the patches are then given by index).
// Nothing when the bytes are a TEXTUREn entry of neither layout.
std::optional<std::string> texture_to_text(const std::vector<std::uint8_t>& bytes,
                                           const std::optional<std::vector<std::uint8_t>>& pnames);

// A texture text back into its entry. Patch names are looked up in
// `pnames` (patch_index); a name it lacks is appended to it and to
// `appended`. `file` names the text in error messages; errors throw Failure.
struct TextureBuild {
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> appended;
};
TextureBuild texture_from_text(std::string_view text, const std::string& file, std::vector<std::string>& pnames);

}  // namespace wad
