// The one mechanism that runs jobs on threads: results are committed in the
// order planned, each job is computed once, a failure of a commit drops what
// was planned after it, and a failure of planning comes after the commits of
// the jobs planned before it; on no threads and on several alike.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/ordered_jobs.h"

namespace {

using wad::ComputePool;
using wad::PlanAhead;

struct Outcome {
    std::vector<int> committed;
    std::string error;
};

// Plans jobs 0 to count - 1 in windows of `window`; planning throws at
// `plan_fails`, committing at `commit_fails` (-1: never).
Outcome run_jobs(unsigned threads, PlanAhead ahead, int count, int window, int plan_fails, int commit_fails,
        std::atomic<int>& computed) {
    ComputePool pool(threads);
    Outcome result;
    int next = 0;
    try {
        wad::run_ordered_jobs<int, int>(
            pool, ahead,
            [&](std::vector<int>& jobs) {
                while (next < count && static_cast<int>(jobs.size()) < window) {
                    if (next == plan_fails) throw std::runtime_error("plan " + std::to_string(next));
                    jobs.push_back(next++);
                }
                return next < count ? wad::NextWindow::now : wad::NextWindow::none;
            },
            [&computed](const int& job) {
                ++computed;
                return job * job;
            },
            [&](int& job, int& square) {
                if (job == commit_fails) throw std::runtime_error("commit " + std::to_string(job));
                EXPECT_EQ(square, job * job);
                result.committed.push_back(job);
            });
    } catch (const std::runtime_error& error) {
        result.error = error.what();
    }
    return result;
}

TEST(OrderedJobs, CommitsInOrderOnAnyNumberOfThreads) {
    for (unsigned threads : {0u, 1u, 3u}) {
        for (PlanAhead ahead : {PlanAhead::yes, PlanAhead::no}) {
            SCOPED_TRACE(threads);
            std::atomic<int> computed = 0;
            const Outcome all = run_jobs(threads, ahead, 1000, 7, -1, -1, computed);
            ASSERT_EQ(all.committed.size(), 1000u);
            for (int i = 0; i < 1000; ++i) EXPECT_EQ(all.committed[static_cast<std::size_t>(i)], i);
            EXPECT_EQ(computed, 1000);
            EXPECT_EQ(all.error, "");
        }
    }
}

TEST(OrderedJobs, AFailureEndsTheRunInItsPlace) {
    for (unsigned threads : {0u, 2u}) {
        SCOPED_TRACE(threads);
        std::atomic<int> computed = 0;
        // Planning fails at job 30: jobs 0 to 29 are committed first.
        const Outcome planned = run_jobs(threads, PlanAhead::yes, 100, 8, 30, -1, computed);
        EXPECT_EQ(planned.committed.size(), 30u);
        EXPECT_EQ(planned.error, "plan 30");
        // Committing fails at job 12: nothing after it is committed.
        const Outcome committed = run_jobs(threads, PlanAhead::yes, 100, 8, -1, 12, computed);
        EXPECT_EQ(committed.committed.size(), 12u);
        EXPECT_EQ(committed.error, "commit 12");
    }
}

}  // namespace
