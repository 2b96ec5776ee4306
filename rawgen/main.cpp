#include <cstdio>
#include <string>
#include <vector>

#include "console.h"
#include "rawgen.h"

int main(int argc, char** argv) {
    Console console(stdout, stdin);
    return run_rawgen(std::vector<std::string>(argv + 1, argv + argc), console);
}
