// The core sets a case runs on (taskset prefixes) and the comparison of
// two runs of it, file by file.
#include "tests/support/core_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

// Builds taskset prefixes that pin a run to chosen cores, and compares two finished runs with
// non-fatal expectations, so one call can report several differences.
CoreSet one_core() { return CoreSet{"one core", {"/usr/bin/taskset", "-c", "0"}}; }

std::vector<CoreSet> core_sets_beside_one() {
    std::vector<CoreSet> sets = {CoreSet{"every core", {}}};
    // hardware_concurrency may return 0 when the count is unknown; the pair is then left out.
    if (std::thread::hardware_concurrency() >= 2) sets.push_back(CoreSet{"two cores", {"/usr/bin/taskset", "-c", "0,1"}});
    return sets;
}

void expect_same_outcome(const RunOutcome& outcome, const RunOutcome& expected, const std::string& name) {
    EXPECT_EQ(outcome.result.out, expected.result.out) << name;
    EXPECT_EQ(outcome.result.status, expected.result.status) << name;
    EXPECT_EQ(outcome.files.size(), expected.files.size()) << name;
    // Files are paired by position, so both lists need the same order; stopping at the shorter one
    // keeps a count mismatch from indexing past the end.
    for (std::size_t i = 0; i < std::min(outcome.files.size(), expected.files.size()); ++i) {
        EXPECT_EQ(outcome.files[i].first, expected.files[i].first) << name;
        EXPECT_TRUE(outcome.files[i].second == expected.files[i].second) << outcome.files[i].first << ", " << name;
    }
}
