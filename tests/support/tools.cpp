// Runs a tool's check through the shell, its output discarded.
#include "tests/support/tools.h"

bool command_works(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }
