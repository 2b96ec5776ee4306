// The console of a run: where messages go and where prompts are answered.
// Programs take one, so tests and fuzz targets can run them in-process. It
// knows whether the last line printed is still open, so that a failure
// message never lands on the end of a progress line.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace wad {

class Console {
public:
    Console(std::FILE* out, std::FILE* in) : out_(out), in_(in) {}

    // printf-style output, so message formats stay exact.
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Prints the start of a line whose end is the step's result ("Converting
    // X... "): a failure of the step is that result and completes the line.
    void begin_result_line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void write(std::string_view text);
    // One line of input without its line end; nothing at the end of input.
    // The answer's own line end closes the prompt's line.
    std::optional<std::string> read_line();
    void flush() { std::fflush(out_); }
    // True when both input and output are terminals: someone is there to
    // read a page and answer a prompt, so paging makes sense.
    bool interactive() const;

    // Ends a line left open by a progress message, so that what follows
    // (a failure message) stands on a line of its own. A line begun for a
    // result stays open for it.
    void end_open_line();

private:
    std::FILE* out_;
    std::FILE* in_;
    bool line_open_ = false;        // the last character written was no line feed
    bool awaits_result_ = false;    // the open line was begun for a result
};

}  // namespace wad
