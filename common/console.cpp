// Printing to the console while keeping track of an open line, and reading
// the answers to prompts.
#include "common/console.h"

#include <cstdarg>
#include <vector>

#include "common/platform.h"

namespace wad {

namespace {

// Most messages fit the small buffer; a longer one is formatted again.
std::string formatted(const char* format, va_list args) {
    char small[256];
    va_list copy;
    // The first pass uses up the list it is given, so it gets a copy and args stays fresh for the
    // second.
    va_copy(copy, args);
    const int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length <= 0) return std::string();
    // The terminator needs a byte too: 255 characters fit, 256 do not.
    if (static_cast<std::size_t>(length) < sizeof small) return std::string(small, static_cast<std::size_t>(length));
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace

bool Console::interactive() const { return platform::is_terminal(in_) && platform::is_terminal(out_); }

void Console::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write(formatted(format, args));
    va_end(args);
}

void Console::begin_result_line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write(formatted(format, args));
    va_end(args);
    // Set after write(), which clears it. Text that ended in a line feed leaves no line open, so
    // nothing is awaited.
    awaits_result_ = line_open_;
}

void Console::write(std::string_view text) {
    // Empty text leaves both flags as they were, and back() needs a character.
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), out_);
    line_open_ = text.back() != '\n';
    awaits_result_ = false;
}

void Console::end_open_line() {
    if (line_open_ && !awaits_result_) write("\n");
}

std::optional<std::string> Console::read_line() {
    // A prompt without a line feed could otherwise sit in the buffer while the program waits for
    // its answer.
    std::fflush(out_);
    line_open_ = awaits_result_ = false;
    std::string line;
    int c = 0;
    // Tells an empty line, returned as an empty string, from the end of input. A last line without
    // a line feed still counts.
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
