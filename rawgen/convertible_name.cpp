// The converter's dispatch table.
#include "rawgen/convertible_name.h"

#include <array>
#include <utility>

namespace wad::rawgen {

namespace {

bool equal_ignoring_case(const std::string& text, const char* upper) {
    std::size_t i = 0;
    for (; i < text.size() && upper[i] != '\0'; ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[i]) return false;
    }
    return i == text.size() && upper[i] == '\0';
}

}  // namespace

std::optional<ConvertibleName> convertible_name(const std::string& name) {
    static constexpr std::array<std::pair<const char*, InputKind>, 4> kTable{{
        {"PCX", InputKind::Pcx},
        {"WAV", InputKind::Wav},
        {"MAP", InputKind::Map},
        {"MUS", InputKind::Mus},
    }};
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) return std::nullopt;
    const std::string extension = name.substr(dot + 1);
    for (const auto& [text, kind] : kTable)
        if (equal_ignoring_case(extension, text)) return ConvertibleName{kind, name.substr(0, dot), name};
    return std::nullopt;
}

}  // namespace wad::rawgen
