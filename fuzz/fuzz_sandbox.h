// Shared by the fuzz targets: a private scratch directory that every input
// is written into, the programs run in-process with their console going
// nowhere, and the directory emptied again before the next input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/console.h"

using namespace wad;

class FuzzSandbox {
public:
    FuzzSandbox();  // creates the directory and makes it current

    // Empties the directory (outputs of the previous input).
    void reset();
    void write(const std::string& name, const std::uint8_t* data, std::size_t size);
    void write(const std::string& name, const std::string& bytes);
    std::string read(const std::string& name);

    // Runs a program's entry point with the given standard input.
    template <typename Program>
    int run(Program program, const std::vector<std::string>& args, const std::string& input = {}) {
        std::FILE* out = std::fopen("/dev/null", "w");
        std::string in_text = input.empty() ? std::string("\n") : input;
        std::FILE* in = fmemopen(in_text.data(), in_text.size(), "r");
        Console console(out, in);
        const int status = program(args, console);
        std::fclose(in);
        std::fclose(out);
        return status;
    }

private:
    std::string path_;
};

// One sandbox for the whole fuzzing process.
FuzzSandbox& fuzz_sandbox();

// One input of a target that runs the programs: the sandbox emptied of the
// last input's files, then given to the body.
template <typename Body>
int fuzz_in_sandbox(Body&& body) {
    FuzzSandbox& box = fuzz_sandbox();
    box.reset();
    body(box);
    return 0;
}
