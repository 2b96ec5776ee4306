// The ordered pipeline: results come back in the order asked for, each job
// runs once, a job's exception comes back at its own take, and a caller that
// helps while it waits runs the jobs behind the one it waits for.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/ordered_pipeline.h"

namespace {

using Pipeline = wad::OrderedPipeline<int>;

TEST(OrderedPipeline, ResultsInOrderEachJobOnceErrorsAtTheirTake) {
    for (const auto waiting : {Pipeline::Waiting::sleep, Pipeline::Waiting::help}) {
        for (const unsigned workers : {0u, 1u, 3u}) {
            SCOPED_TRACE(workers);
            Pipeline pipeline(workers, 16);
            std::vector<std::atomic<int>> runs(200);
            std::vector<Pipeline::Ticket> tickets;
            int next = 0;
            for (int taken = 0; taken < 200; ++taken) {
                while (next < 200 && pipeline.held() < pipeline.capacity()) {
                    const int job = next++;
                    tickets.push_back(*pipeline.submit([job, &runs] {
                        ++runs[job];
                        if (job % 37 == 5) throw std::runtime_error("job " + std::to_string(job));
                        return job * 3;
                    }));
                }
                pipeline.wake();
                if (taken % 37 == 5) {
                    EXPECT_THROW(pipeline.take(tickets[taken], waiting), std::runtime_error);
                } else {
                    EXPECT_EQ(pipeline.take(tickets[taken], waiting), taken * 3);
                }
            }
            for (int job = 0; job < 200; ++job) EXPECT_EQ(runs[job], 1) << job;
        }
    }
}

// The first job waits until the third has run. A caller that sleeps while
// the worker runs the first would wait for ever; one that helps runs the
// second and the third meanwhile.
TEST(OrderedPipeline, AHelpingCallerRunsTheJobsBehindTheOneItWaitsFor) {
    Pipeline pipeline(1, 8);
    std::promise<void> started;
    std::promise<void> third_ran;
    auto released = third_ran.get_future();
    const auto first = *pipeline.submit([&] {
        started.set_value();
        return released.wait_for(std::chrono::seconds(10)) == std::future_status::ready ? 1 : -1;
    });
    pipeline.wake();
    started.get_future().wait();  // the worker runs it
    const auto caller = std::this_thread::get_id();
    const auto second = *pipeline.submit([caller] { return std::this_thread::get_id() == caller ? 2 : -2; });
    const auto third = *pipeline.submit([&] {
        third_ran.set_value();
        return 3;
    });
    EXPECT_EQ(pipeline.take(first, Pipeline::Waiting::help), 1);
    EXPECT_EQ(pipeline.take(second, Pipeline::Waiting::help), 2);
    EXPECT_EQ(pipeline.take(third, Pipeline::Waiting::help), 3);
}

}  // namespace
