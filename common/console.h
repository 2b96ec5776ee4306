// The console of a run: where messages go and where prompts are answered.
// Programs take one, so tests and fuzz targets can run them in-process.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace wad {

class Console {
public:
    Console(std::FILE* out, std::FILE* in) : out_(out), in_(in) {}

    // printf-style output, so message formats stay exact.
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void write(const std::string& text);
    // One line of input without its line end; nothing at the end of input.
    std::optional<std::string> read_line();
    void flush() { std::fflush(out_); }

private:
    std::FILE* out_;
    std::FILE* in_;
};

}  // namespace wad
