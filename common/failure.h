// The one error type of the programs. A Failure carries the exact message
// line to print (possibly empty, when the message is suppressed) and ends the
// run with exit status 1 at the top of the program.
#pragma once

#include <cstdarg>
#include <stdexcept>
#include <string>

namespace wad {

class Failure : public std::runtime_error {
public:
    explicit Failure(std::string message) : std::runtime_error(std::move(message)) {}

    // A failure whose message is not shown (for example under -q).
    static Failure silent() { return Failure(std::string()); }

    std::string message() const { return what(); }
};

// printf-style text, used to build exact message lines.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace wad
