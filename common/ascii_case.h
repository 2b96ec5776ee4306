// Case folding of the letters a to z only: every other byte, codes from 128
// up included, stays as it is, whatever the locale says.
#pragma once

#include <string>
#include <string_view>

namespace wad {

constexpr char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The text with a to z turned into A to Z.
inline std::string ascii_uppercase(std::string text) {
    for (char& c : text) c = ascii_upper(c);
    return text;
}

// True when the two texts differ at most in the case of their letters.
constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    return true;
}

}  // namespace wad
