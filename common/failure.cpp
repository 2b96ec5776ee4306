// printf-style formatting of the exact message lines a Failure carries.
#include "common/failure.h"

#include <cstdio>
#include <vector>

namespace wad {

std::string format_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass below consumes the list it is given, so it takes the copy and args stays
    // unread for the second pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    // An encoding error (negative length) gives empty text, as an empty result does.
    if (length > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<std::size_t>(length));
    }
    va_end(args);
    return text;
}

}  // namespace wad
