// The converter's dispatch table.
#include "rawgen/convertible_name.h"

#include <array>
#include <utility>

#include "common/ascii_case.h"

namespace wad::rawgen {

std::optional<ConvertibleName> convertible_name(const std::string& name) {
    static constexpr std::array<std::pair<const char*, InputKind>, 5> kTable{{
        {"PCX", InputKind::Pcx},
        {"PNG", InputKind::Png},
        {"WAV", InputKind::Wav},
        {"MAP", InputKind::Map},
        {"MUS", InputKind::Mus},
    }};
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) return std::nullopt;
    const std::string extension = name.substr(dot + 1);
    for (const auto& [text, kind] : kTable)
        if (equal_ignoring_ascii_case(extension, text)) return ConvertibleName{kind, name.substr(0, dot), name};
    return std::nullopt;
}

}  // namespace wad::rawgen
