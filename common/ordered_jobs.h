// The one way the programs run work on threads: the run's own thread plans a
// window of jobs, a fixed pool of threads computes them (or the run's thread
// does, on a single core), and the run's thread commits the results in the
// order planned. A job is pure: bytes and settings in; bytes, console text
// and an optional failure out; it writes no file, prints nothing and shares
// nothing (wadput's jobs may read an input file ahead of its turn, found a
// regular file first, which changes nothing a user sees). Everything the
// user sees (claims, files created, writes, console text) is done by the
// commit, on the run's thread, so a run on one core and on many does the
// same things in the same order. Nothing else in the
// programs knows about threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace wad {

// How many threads beside the run's own should compute: one less than the
// cores this process may run on, at most `limit`; 0 on a single core.
unsigned compute_threads(unsigned limit);

// A fixed set of threads that compute the items of the windows handed to it.
// Items are taken one at a time from a shared counter, so a window costs each
// thread one wake-up, not one per item.
class ComputePool {
public:
    // Starts up to `threads` threads: as many as the system lets it (a limit
    // on processes may refuse some or all). With none, every item is
    // computed by the thread that waits for it.
    explicit ComputePool(unsigned threads);
    ComputePool(const ComputePool&) = delete;
    ComputePool& operator=(const ComputePool&) = delete;
    ~ComputePool();

    unsigned threads() const { return static_cast<unsigned>(threads_.size()); }

    // The items of one window: item(i) for i below count, each run once on
    // some thread. item must not throw.
    class Window {
    public:
        Window(ComputePool& pool, std::size_t count, std::function<void(std::size_t)> item);
        Window(const Window&) = delete;
        Window& operator=(const Window&) = delete;
        // Items not begun never run; running ones are waited for.
        ~Window();
        // Computes items no thread has begun, then waits until all are done.
        void finish();

    private:
        friend class ComputePool;
        // Runs items while any is left to begin.
        void run_items();

        ComputePool& pool_;
        const std::size_t count_;
        std::function<void(std::size_t)> item_;
        std::atomic<std::size_t> next_{0};
        std::atomic<std::size_t> done_{0};
        std::size_t visitors_ = 0;  // pool threads inside run_items(), under the pool's lock
        bool finished_ = false;
    };

private:
    void work(std::stop_token stop);
    Window* first_open();

    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable work_done_;
    std::deque<Window*> windows_;  // handed over and not yet finished
    bool stopping_ = false;
    std::vector<std::jthread> threads_;  // last: joined before the rest goes
};

// Whether the next window may be planned before the last one is committed:
// not where a commit may change what planning reads (an output that may be
// a later input).
enum class PlanAhead { yes, no };

// What planning says of the jobs after a window: there are none; plan them
// now (while this window is computed); or plan them only once this window
// is committed (a window that holds much memory).
enum class NextWindow { none, now, after_commit };

// Runs a run's jobs. plan(window) appends the next jobs to the empty vector
// and returns what follows them (a NextWindow, or true for now and false for
// none); compute(job) is the pure
// function, called on any thread; commit(job, result) is called on this
// thread for each job in the order planned. A failure thrown by commit ends
// the run: the jobs planned after it are dropped. A failure thrown by plan
// comes after the commits of the jobs planned before it.
template <typename Job, typename Result, typename Plan, typename Compute, typename Commit>
void run_ordered_jobs(ComputePool& pool, PlanAhead ahead, Plan&& plan, Compute&& compute, Commit&& commit) {
    struct Planned {
        std::vector<Job> jobs;
        std::vector<std::optional<Result>> results;
        std::vector<std::exception_ptr> errors;
        std::exception_ptr plan_error;  // thrown once these jobs are committed
        NextWindow more = NextWindow::now;
        std::optional<ComputePool::Window> window;
    };
    const auto plan_window = [&](Planned& planned) {
        try {
            const auto said = plan(planned.jobs);
            if constexpr (std::is_same_v<decltype(said), const bool>)
                planned.more = said ? NextWindow::now : NextWindow::none;
            else
                planned.more = said;
        } catch (...) {
            planned.plan_error = std::current_exception();
            planned.more = NextWindow::none;
        }
        planned.results.resize(planned.jobs.size());
        planned.errors.resize(planned.jobs.size());
        planned.window.emplace(pool, planned.jobs.size(), [&planned, &compute](std::size_t i) {
            try {
                planned.results[i].emplace(compute(std::as_const(planned.jobs[i])));
            } catch (...) {
                planned.errors[i] = std::current_exception();
            }
        });
    };
    auto current = std::make_unique<Planned>();
    plan_window(*current);
    for (;;) {
        std::unique_ptr<Planned> next;
        if (ahead == PlanAhead::yes && current->more == NextWindow::now) {
            next = std::make_unique<Planned>();
            plan_window(*next);
        }
        current->window->finish();
        for (std::size_t i = 0; i < current->jobs.size(); ++i) {
            if (current->errors[i]) std::rethrow_exception(current->errors[i]);
            commit(current->jobs[i], *current->results[i]);
        }
        if (current->plan_error) std::rethrow_exception(current->plan_error);
        if (!next && current->more != NextWindow::none) {
            next = std::make_unique<Planned>();
            plan_window(*next);
        }
        if (!next) return;
        current = std::move(next);
    }
}

}  // namespace wad
