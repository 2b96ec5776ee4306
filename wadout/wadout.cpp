#include "wadout.h"

#include "console_run.h"

int run_wadout(const std::vector<std::string>&, Console& console) {
    return run_program(console, [] { return 0; });
}
