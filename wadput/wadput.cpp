#include "wadput.h"

#include "console_run.h"

int run_wadput(const std::vector<std::string>&, Console& console) {
    return run_program(console, [] { return 0; });
}
