// The texture text and PNAMES text converters: TEXTURE1.TXT and TEXTURE2.TXT
// become their TEXTUREn entries, their patch indices taken from the names of
// PNAMES.TXT (a name it lacks is appended); PNAMES.TXT becomes the PNAMES
// entry. The entries are exact: not padded.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/console.h"
#include "rawgen/converters.h"

namespace wad::rawgen {

// An error in the text (naming the file and line) is the result's failure.
ConversionResult convert_texture_text(std::span<const std::uint8_t> text, const std::string& file_name,
                                      std::vector<std::string> patch_names);
ConversionResult convert_pnames_text(std::span<const std::uint8_t> text, const std::string& file_name);

// The kinds the walk reads and converts only when their turn comes, in its
// order: a texture text may extend PNAMES.TXT for the files after it.
inline bool converted_in_walk_order(InputKind kind) { return kind == InputKind::Texture || kind == InputKind::Pnames; }

// The walk's step for such a file: prints its Converting line, reads it (and
// for a texture text PNAMES.TXT of the listing), converts it and writes the
// raw entry file; a texture text that named new patches also extends
// PNAMES.TXT and writes PNAMES.DRI again, all committed only when every file
// is ready. True when written; failures throw.
bool convert_texture_file(const ConvertibleName& name, const DirectoryListing& listing, Console& console);

}  // namespace wad::rawgen
