// The top of every program: the one place where a Failure is caught, its
// message printed and the exit status decided.
#pragma once

#include <new>

#include "common/console.h"
#include "common/failure.h"

namespace wad {

// Prints a failure's message on a line of its own (an open progress line is
// ended first), unless it is the result the open line waits for; nothing
// for an empty message or one that -q silences in a quiet run.
inline void print_failure(Console& console, const Failure& failure, bool quiet) {
    const std::string message = failure.message();
    if (message.empty() || (quiet && failure.silenced_by_quiet())) return;
    console.end_open_line();
    console.write(message + "\n");
}

// Runs a program's logic; a Failure becomes its message and status 1. The
// message stands on a line of its own (an open progress line is ended
// first), unless it is the result the open line waits for. `quiet` is the
// run's -q setting, which the body sets once its command line is read; it
// silences the failures of that kind.
template <typename Body>
int run_program(Console& console, const bool& quiet, Body&& body) {
    int status = 0;
    try {
        status = body();
    } catch (const Failure& failure) {
        print_failure(console, failure, quiet);
        status = 1;
    } catch (const std::bad_alloc&) {
        console.end_open_line();
        console.write("Out of memory.\n");
        status = 1;
    }
    console.flush();
    return status;
}

// The same for a program without -q.
template <typename Body>
int run_program(Console& console, Body&& body) {
    static const bool kNeverQuiet = false;
    return run_program(console, kNeverQuiet, std::forward<Body>(body));
}

}  // namespace wad
