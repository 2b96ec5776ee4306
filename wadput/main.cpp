// The wadput program: hands the command line to run_wadput and returns its
// exit status.
#include <cstdio>
#include <string>
#include <vector>

#include "console.h"
#include "wadput.h"

int main(int argc, char** argv) {
    Console console(stdout, stdin);
    return run_wadput(std::vector<std::string>(argv + 1, argv + argc), console);
}
