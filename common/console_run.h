// The top of every program: the one place where a Failure is caught, its
// message printed and the exit status decided.
#pragma once

#include <new>

#include "common/console.h"
#include "common/failure.h"

namespace wad {

// Runs a program's logic; a Failure becomes its message and status 1.
template <typename Body>
int run_program(Console& console, Body&& body) {
    int status = 0;
    try {
        status = body();
    } catch (const Failure& failure) {
        const std::string message = failure.message();
        if (!message.empty()) console.write(message + "\n");
        status = 1;
    } catch (const std::bad_alloc&) {
        console.write("Out of memory.\n");
        status = 1;
    }
    console.flush();
    return status;
}

}  // namespace wad
