// One case run on different numbers of cores: what a run showed and left,
// the core sets a case is run on beside one core, and the comparison of
// their runs with the run on one core.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/program_runner.h"

struct RunOutcome {
    RunResult result;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
};

struct CoreSet {
    std::string name;                 // for a failure's message
    std::vector<std::string> prefix;  // before the program (taskset), or nothing
};

// The run pinned to one core: no workers.
CoreSet one_core();
// Every core, and two where the machine has them (one worker, where the
// walk runs the next job itself while it waits for one).
std::vector<CoreSet> core_sets_beside_one();

// Console text, status, and every file's name and bytes as in `expected`.
void expect_same_outcome(const RunOutcome& outcome, const RunOutcome& expected, const std::string& name);
