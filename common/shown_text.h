// Text that comes from a file (an entry name, a file name, a line of a map
// text) as it is shown on the console or in a listing: bytes below 32 and
// 127 appear as \x1B and the like, so no control sequence reaches a terminal.
#pragma once

#include <string>
#include <string_view>

namespace wad {

inline bool is_control_byte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127;
}

// The text shown; `line_end_kept` leaves the CR LF or LF that ends a line
// read from a file as it is.
inline std::string shown(std::string_view text, bool line_end_kept = false) {
    std::string_view end;
    if (line_end_kept) {
        std::size_t keep = 0;
        while (keep < text.size() && keep < 2 && (text[text.size() - 1 - keep] == '\n' || text[text.size() - 1 - keep] == '\r'))
            ++keep;
        end = text.substr(text.size() - keep);
        text.remove_suffix(keep);
    }
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (!is_control_byte(c)) {
            out.push_back(c);
            continue;
        }
        static constexpr char kDigits[] = "0123456789ABCDEF";
        const auto byte = static_cast<unsigned char>(c);
        out += "\\x";
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 15]);
    }
    out += end;
    return out;
}

}  // namespace wad
