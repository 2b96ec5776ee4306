// The one error type of the programs. A Failure carries the exact message
// line to print (possibly empty, when nothing is to be shown) and ends the
// run with exit status 1 at the top of the program, which also decides
// whether a message that -q silences is shown.
#pragma once

#include <cstdarg>
#include <stdexcept>
#include <string>

namespace wad {

class Failure : public std::runtime_error {
public:
    enum class Kind {
        shown,           // printed whatever the options say
        quiet_silences,  // not printed when the run was given -q
        refusal,         // one item of a walk is refused; the walk goes on, the run ends with status 1
    };

    explicit Failure(std::string message, Kind kind = Kind::shown)
        : std::runtime_error(std::move(message)), kind_(kind) {}

    // A failure whose message -q silences.
    static Failure unless_quiet(std::string message) { return Failure(std::move(message), Kind::quiet_silences); }
    // One item refused (printed whatever the options say); whoever walks the
    // items catches it, reports it and goes on.
    static Failure refusal(std::string message) { return Failure(std::move(message), Kind::refusal); }
    // A failure with nothing to print (its message was printed already).
    static Failure silent() { return Failure(std::string()); }

    std::string message() const { return what(); }
    bool silenced_by_quiet() const { return kind_ == Kind::quiet_silences; }
    bool is_refusal() const { return kind_ == Kind::refusal; }

private:
    Kind kind_;
};

// printf-style text, used to build exact message lines.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace wad
