// wadout's entry point: hands the arguments and the terminal to run_wadout.
#include <cstdio>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/signal_cleanup.h"
#include "wadout/wadout.h"

int main(int argc, char** argv) {
    wad::prepare_signals();
    wad::Console console(stdout, stdin);
    return wad::wadout::run_wadout(std::vector<std::string>(argv + 1, argv + argc), console);
}
