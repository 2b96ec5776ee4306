// Work computed ahead on other cores and handed back in the order it was
// asked for. The thread that owns the pipeline submits jobs (functions of
// bytes it has already read, or reads of files the run does not write, with
// no effect outside their result) and takes each result when its turn comes;
// everything the user can see stays on that thread. At most `capacity` jobs
// are held at once (waiting, running or done and not yet taken), so memory
// stays bounded. Dropping the pipeline abandons what was not taken: waiting
// jobs never run, running ones finish and are thrown away.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <system_error>
#include <thread>
#include <vector>

#include "common/ordered_jobs.h"

namespace wad {

inline unsigned pipeline_workers(unsigned limit) { return compute_threads(limit); }

template <typename Result>
class OrderedPipeline {
public:
    using Job = std::function<Result()>;
    using Ticket = std::uint64_t;

    // Starts up to `workers` threads: as many as the system lets it (a
    // limit on processes may refuse some or all). Jobs no thread takes are
    // run by the caller of take(), so the pipeline works with none.
    OrderedPipeline(unsigned workers, std::size_t capacity) : capacity_(capacity) {
        threads_.reserve(workers);
        try {
            for (unsigned i = 0; i < workers; ++i)
                threads_.emplace_back([this](std::stop_token stop) { work(stop); });
        } catch (const std::system_error&) {
        }
    }
    OrderedPipeline(const OrderedPipeline&) = delete;
    OrderedPipeline& operator=(const OrderedPipeline&) = delete;
    ~OrderedPipeline() {
        for (auto& thread : threads_) thread.request_stop();
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_ready_.notify_all();
        threads_.clear();  // joins
    }

    // How many jobs are held, and how many may be.
    std::size_t held() const {
        std::lock_guard lock(mutex_);
        return slots_.size();
    }
    std::size_t capacity() const { return capacity_; }

    // Queues the job, if fewer than capacity() are held. Workers that are
    // busy pick it up when they are done; sleeping ones wait for wake(), so
    // that a batch of jobs costs one wake-up.
    std::optional<Ticket> submit(Job job) {
        std::lock_guard lock(mutex_);
        if (slots_.size() >= capacity_) return std::nullopt;
        const Ticket ticket = next_ticket_++;
        slots_.push_back(Slot{ticket, State::waiting, std::move(job), std::nullopt, nullptr});
        return ticket;
    }

    // Wakes the workers for the jobs submitted since the last call.
    void wake() { work_ready_.notify_all(); }

    // The ticket the next job will get.
    Ticket next_ticket() const {
        std::lock_guard lock(mutex_);
        return next_ticket_;
    }

    // Drops every job before this ticket that is not running: a waiting one
    // never runs, a done one's result goes. A running one is dropped once it
    // is done, by a later call.
    void discard_before(Ticket ticket) {
        std::lock_guard lock(mutex_);
        drop_before(ticket);
    }

    // What take() does while the job it waits for is running: sleep, or
    // run the next job no worker has begun (where the jobs are short and
    // the workers few, so that the caller's core is not left idle).
    enum class Waiting { sleep, help };

    // The result of the job with this ticket, once it is done; the job's
    // exception is thrown here. Jobs before it are dropped as by
    // discard_before(). A job no worker has begun yet is run by the caller.
    Result take(Ticket ticket, Waiting waiting = Waiting::sleep) {
        std::unique_lock lock(mutex_);
        drop_before(ticket);
        for (;;) {
            const auto held = std::find_if(slots_.begin(), slots_.end(),
                                           [ticket](const Slot& slot) { return slot.ticket == ticket; });
            if (held == slots_.end()) throw std::logic_error("pipeline ticket not held");
            if (held->state == State::waiting) {
                Job job = std::move(held->job);
                slots_.erase(held);
                lock.unlock();
                return job();
            }
            if (held->state == State::done) {
                Slot slot = std::move(*held);
                slots_.erase(held);
                lock.unlock();
                if (slot.error) std::rethrow_exception(slot.error);
                return std::move(*slot.result);
            }
            if (Slot* next = waiting == Waiting::help ? first_waiting() : nullptr)
                run(lock, *next);
            else
                work_done_.wait(lock);
        }
    }

private:
    enum class State { waiting, running, done };
    struct Slot {
        Ticket ticket;
        State state;
        Job job;
        std::optional<Result> result;
        std::exception_ptr error;
    };

    void work(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        for (;;) {
            Slot* slot = nullptr;
            work_ready_.wait(lock, [&] {
                if (stopping_ || stop.stop_requested()) return true;
                slot = first_waiting();
                return slot != nullptr;
            });
            if (stopping_ || stop.stop_requested()) return;
            run(lock, *slot);
        }
    }

    // Runs a waiting job without the lock (held on entry and on return)
    // and leaves its result in its slot.
    void run(std::unique_lock<std::mutex>& lock, Slot& slot) {
        slot.state = State::running;
        const Ticket ticket = slot.ticket;
        Job job = std::move(slot.job);
        lock.unlock();
        std::optional<Result> result;
        std::exception_ptr error;
        try {
            result.emplace(job());
        } catch (...) {
            error = std::current_exception();
        }
        job = nullptr;  // the job's own bytes go before the lock is taken
        lock.lock();
        // A running slot is never dropped: it is still held.
        for (Slot& held : slots_) {
            if (held.ticket != ticket) continue;
            held.result = std::move(result);
            held.error = error;
            held.state = State::done;
            break;
        }
        work_done_.notify_all();
    }

    void drop_before(Ticket ticket) {
        std::erase_if(slots_, [ticket](const Slot& slot) { return slot.ticket < ticket && slot.state != State::running; });
    }

    Slot* first_waiting() {
        for (Slot& slot : slots_)
            if (slot.state == State::waiting) return &slot;
        return nullptr;
    }

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable work_done_;
    std::deque<Slot> slots_;
    Ticket next_ticket_ = 0;
    bool stopping_ = false;
    std::vector<std::jthread> threads_;  // last: joined before the rest goes
};

}  // namespace wad
