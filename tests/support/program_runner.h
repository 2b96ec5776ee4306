// Runs a built program as a user would: in a given directory, with given
// standard input, capturing standard output and the exit status. A sanitizer
// report on standard error fails the calling test. With WAD_VALGRIND=1 in
// the environment the built programs run under valgrind's memcheck, and an
// error it finds fails the calling test. A run as another user (setpriv
// --reuid in the prefix) starts a copy of the built program that every user
// can reach, wherever the build tree lies.
#pragma once

#include <map>
#include <string>
#include <vector>

struct RunResult {
    int status = -1;     // exit status; 128 + signal number when killed
    std::string out;     // standard output
    std::string err;     // standard error
};

struct RunOptions {
    std::string input;                          // standard input
    std::map<std::string, std::string> env;     // added to the environment
    std::vector<std::string> unset_env;         // removed from it
    std::vector<std::string> prefix;            // e.g. {"setpriv", "--reuid=65534", ...}
    double timeout_seconds = 120;
    // Standard input and output are one terminal (a pseudo-terminal with
    // neither echo nor output translation), as when a person runs the
    // program; the input is what is typed, "\x04" at the start of a line
    // ends it.
    bool terminal = false;
};

RunResult run_in(const std::string& directory, const std::string& program,
                 const std::vector<std::string>& args, const RunOptions& options = {});

// Paths of the built programs.
inline const char* wadout_exe() { return WADOUT_EXE; }
inline const char* rawgen_exe() { return RAWGEN_EXE; }
inline const char* wadput_exe() { return WADPUT_EXE; }

// A run of wadout keeps to the given directory (WADOUT_DIR points there).
RunResult run_wadout(const std::string& directory, const std::vector<std::string>& args,
                     const RunOptions& options = {});
RunResult run_rawgen(const std::string& directory, const std::string& answer = "Y\n",
                     const RunOptions& options = {});
// rawgen with arguments (it takes one option, -m).
RunResult run_rawgen_with(const std::string& directory, const std::vector<std::string>& args,
                          const std::string& answer = "Y\n", const RunOptions& options = {});
RunResult run_wadput(const std::string& directory, const std::vector<std::string>& args,
                     const RunOptions& options = {});
