#include "common/console.h"

#include <cstdarg>

namespace wad {

void Console::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(out_, format, args);
    va_end(args);
}

void Console::write(const std::string& text) { std::fwrite(text.data(), 1, text.size(), out_); }

std::optional<std::string> Console::read_line() {
    std::fflush(out_);
    std::string line;
    int c = 0;
    bool any = false;
    while ((c = std::getc(in_)) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    if (!any) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace wad
