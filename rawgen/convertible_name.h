// Which converter a directory entry goes to: the name is split at its first
// '.', and the extension after it is matched against PCX, PNG, WAV, MAP, MUS,
// MID and MIDI without regard to case; of the .TXT files only TEXTURE1,
// TEXTURE2 and PNAMES (any case) are texture texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/directory_listing.h"

namespace wad::rawgen {

enum class InputKind { Pcx, Png, Wav, Map, Mus, Midi, Texture, Pnames };

struct ConvertibleName {
    InputKind kind;
    std::string base;   // the name before its first '.'
    std::string found;  // the whole name, as the directory holds it
};

// Nothing for a name without '.' or with any other extension.
std::optional<ConvertibleName> convertible_name(std::string_view name);

// The raw entry file written for a base name.
inline std::string raw_entry_name(const std::string& base) { return base + ".DRI"; }

// The directory as the walk found it, sorted by name.
using wad::DirectoryListing;

}  // namespace wad::rawgen
