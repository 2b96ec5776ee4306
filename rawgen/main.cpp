// rawgen's entry point: hands the arguments and the terminal to run_rawgen.
#include <cstdio>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/signal_cleanup.h"
#include "rawgen/rawgen.h"

int main(int argc, char** argv) {
    wad::prepare_signals();
    wad::Console console(stdout, stdin);
    return wad::rawgen::run_rawgen(std::vector<std::string>(argv + 1, argv + argc), console);
}
