// The compute pool's threads and the hand-over of windows of items.
#include "common/ordered_jobs.h"

#include <sched.h>

#include <algorithm>
#include <system_error>

#include "common/signal_cleanup.h"

namespace wad {

// Shares the items of each window between the pool's threads and the thread that waits for them. A
// Window lists itself in the pool and wakes the threads; work() enters the first window with items
// left, where run_items() claims indexes from next_ and counts completions in done_. The pool's
// mutex guards the window list, visitors_ and stopping_. A window leaves the list only once its
// items are all counted and no pool thread is inside, so the pool must outlive its windows.
unsigned compute_threads(unsigned limit) {
    unsigned cores = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // The affinity mask overrides the machine's core count: 8 allowed cores and a limit of 4 give
    // min(7, 4) = 4 threads.
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = static_cast<unsigned>(CPU_COUNT(&allowed));
    if (cores <= 1) return 0;
    return std::min(cores - 1, limit);
}

ComputePool::ComputePool(unsigned threads) {
    threads_.reserve(threads);
    // The threads start holding the ending signals back: their handler runs
    // on the run's thread, never beside its commits.
    const EndingSignalsHeld held;
    try {
        for (unsigned i = 0; i < threads; ++i)
            threads_.emplace_back([this](std::stop_token stop) { work(stop); });
    } catch (const std::system_error&) {
        // Fewer threads, or none: the waiting thread computes the rest.
    }
}

ComputePool::~ComputePool() {
    {
        // Set under the lock, or a thread between testing its condition and sleeping would miss
        // the wake-up.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_ready_.notify_all();
    threads_.clear();  // joins
}

ComputePool::Window* ComputePool::first_open() {
    for (Window* window : windows_)
        if (window->next_.load(std::memory_order_relaxed) < window->count_) return window;
    return nullptr;
}

void ComputePool::work(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
        Window* window = nullptr;
        work_ready_.wait(lock, [&] {
            if (stopping_ || stop.stop_requested()) return true;
            window = first_open();
            return window != nullptr;
        });
        if (stopping_ || stop.stop_requested()) return;
        // A window is not finished while a thread is inside it.
        ++window->visitors_;
        lock.unlock();
        window->run_items();
        lock.lock();
        if (--window->visitors_ == 0) work_done_.notify_all();
    }
}

ComputePool::Window::Window(ComputePool& pool, std::size_t count, std::function<void(std::size_t)> item)
    : pool_(pool), count_(count), item_(std::move(item)) {
    if (count_ == 0 || pool_.threads_.empty()) return;
    {
        std::lock_guard lock(pool_.mutex_);
        pool_.windows_.push_back(this);
    }
    pool_.work_ready_.notify_all();
}

void ComputePool::Window::run_items() {
    for (;;) {
        // Each thread that finds nothing left still adds one, so next_ can pass count_.
        const std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= count_) return;
        item_(i);
        if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == count_) {
            std::lock_guard lock(pool_.mutex_);
            pool_.work_done_.notify_all();
        }
    }
}

void ComputePool::Window::finish() {
    if (finished_) return;
    run_items();
    std::unique_lock lock(pool_.mutex_);
    // The count alone is not enough: a pool thread may have finished the last item and still be
    // using this window.
    pool_.work_done_.wait(lock, [&] { return done_.load(std::memory_order_acquire) == count_ && visitors_ == 0; });
    std::erase(pool_.windows_, this);
    finished_ = true;
}

ComputePool::Window::~Window() {
    if (finished_) return;
    // Items no thread has begun are counted done without running.
    const std::size_t begun = std::min(next_.exchange(count_, std::memory_order_relaxed), count_);
    // With 10 items and 4 begun, 6 are added to done_; whichever addition reaches 10 notifies.
    if (begun < count_ && done_.fetch_add(count_ - begun, std::memory_order_acq_rel) + (count_ - begun) == count_) {
        std::lock_guard lock(pool_.mutex_);
        pool_.work_done_.notify_all();
    }
    std::unique_lock lock(pool_.mutex_);
    pool_.work_done_.wait(lock, [&] { return done_.load(std::memory_order_acquire) == count_ && visitors_ == 0; });
    std::erase(pool_.windows_, this);
}

}  // namespace wad
