// The wadput program: hands the command line to run_wadput and returns its
// exit status.
#include <cstdio>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/signal_cleanup.h"
#include "wadput/wadput.h"

int main(int argc, char** argv) {
    wad::prepare_signals();
    wad::Console console(stdout, stdin);
    return wad::wadput::run_wadput(std::vector<std::string>(argv + 1, argv + argc), console);
}
