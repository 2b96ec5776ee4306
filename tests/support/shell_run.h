// Starts a built program as a shell starts it, with nothing softened: every
// signal at its default disposition and none blocked, a file size limit set
// in the child as `ulimit -f` sets it, a real signal sent after a delay, and
// the child's peak memory measured. Unlike run_in(), never under memcheck.
#pragma once

#include <string>
#include <vector>

struct ShellRunOptions {
    std::string input;                // standard input (a pipe)
    long long file_size_limit = -1;   // bytes, RLIMIT_FSIZE; -1 for none
    int signal = 0;                   // sent once, after signal_after_seconds
    double signal_after_seconds = 0;
    double timeout_seconds = 120;     // then SIGKILL, and the run fails the test
};

struct ShellResult {
    int status = -1;         // exit status, or 128 + the signal that ended it
    std::string out;         // standard output
    std::string err;         // standard error
    long peak_memory_kb = 0; // the child's largest resident set
    double seconds = 0;      // from start to end
};

// Runs the program in the directory; WADOUT_DIR is set to it.
ShellResult run_as_shell(const std::string& directory, const std::string& program,
                         const std::vector<std::string>& args, const ShellRunOptions& options = {});
