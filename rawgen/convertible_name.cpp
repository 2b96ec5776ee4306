// The converter's dispatch table.
#include "rawgen/convertible_name.h"

#include <array>
#include <utility>

#include "common/ascii_case.h"
#include "common/signal_cleanup.h"

namespace wad::rawgen {

// Classifies a name by its extension, except that for TXT the base decides. The result holds its
// own copies of base and name, spelled as given, so it may outlive the view passed in.
std::optional<ConvertibleName> convertible_name(std::string_view name) {
    // The size must match the list: a shorter list would leave entries with null text for the loop
    // below to compare.
    static constexpr std::array<std::pair<const char*, InputKind>, 7> kTable{{
        {"PCX", InputKind::Pcx},
        {"PNG", InputKind::Png},
        {"WAV", InputKind::Wav},
        {"MAP", InputKind::Map},
        {"MUS", InputKind::Mus},
        {"MID", InputKind::Midi},
        {"MIDI", InputKind::Midi},
    }};
    // A temporary file left by a run that was killed is no input.
    if (is_temporary_name(std::string(name))) return std::nullopt;
    // With "A.OLD.PCX" the extension is "OLD.PCX", which matches nothing, so the name is passed
    // over.
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    // A name ending in its only '.' gives an empty extension here, since substr accepts a start
    // equal to the length.
    const std::string_view extension = name.substr(dot + 1);
    const std::string_view base = name.substr(0, dot);
    if (equal_ignoring_ascii_case(extension, "TXT")) {
        if (equal_ignoring_ascii_case(base, "PNAMES"))
            return ConvertibleName{InputKind::Pnames, std::string(base), std::string(name)};
        if (equal_ignoring_ascii_case(base, "TEXTURE1") || equal_ignoring_ascii_case(base, "TEXTURE2"))
            return ConvertibleName{InputKind::Texture, std::string(base), std::string(name)};
        return std::nullopt;
    }
    for (const auto& [text, kind] : kTable)
        if (equal_ignoring_ascii_case(extension, text))
            return ConvertibleName{kind, std::string(name.substr(0, dot)), std::string(name)};
    return std::nullopt;
}

}  // namespace wad::rawgen
