// The thread that writes and closes handed-over files in order, and the
// bookkeeping that keeps what the user sees that of one thread.
#include "common/write_behind.h"

#include <unistd.h>

#include <algorithm>

namespace wad {

namespace {

// Files waiting at once, and their bytes: the thread that makes them waits
// beyond this, so memory stays bounded.
constexpr std::size_t kMostJobs = 64;
constexpr std::size_t kMostBytes = 1u << 20;
// The writing thread is woken once half that room is taken, not for every
// file: each wake costs both threads a system call and a switch, and on two
// cores the switches were most of what the thread cost.
constexpr std::size_t kWakeJobs = kMostJobs / 2;
constexpr std::size_t kWakeBytes = kMostBytes / 2;

}  // namespace

WriteBehind::WriteBehind(Console& console)
    : console_(console), thread_([this](std::stop_token stop) { work(stop); }) {}

WriteBehind::~WriteBehind() {
    thread_.request_stop();
    {
        std::lock_guard lock(mutex_);
        failed_ = true;  // nothing more is begun
    }
    work_ready_.notify_all();
    thread_.join();
    if (console_.holding()) console_.release_all();
}

void WriteBehind::work(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_ready_.wait(lock, [&] {
            return stop.stop_requested() || (!failed_ && next_to_run_ < first_number_ + jobs_.size());
        });
        if (stop.stop_requested()) return;
        Job& job = *jobs_[static_cast<std::size_t>(next_to_run_ - first_number_)];
        lock.unlock();
        std::exception_ptr error;
        try {
            if (!job.bytes.empty()) job.file.write(job.bytes.data(), job.bytes.size());
            job.file.close();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        job.done = true;
        job.error = error;
        if (error) failed_ = true;
        ++next_to_run_;
        work_done_.notify_all();
    }
}

void WriteBehind::created(const std::string& path) {
    std::lock_guard lock(mutex_);
    // With nothing held no file handed over can fail before it.
    if (!jobs_.empty()) created_.push_back(Created{first_number_ + jobs_.size(), path});
}

void WriteBehind::finish(OutputFile file, std::vector<std::uint8_t> bytes) {
    std::unique_lock lock(mutex_);
    take_done(lock);
    while (jobs_.size() >= kMostJobs || (bytes_held_ >= kMostBytes && !jobs_.empty())) {
        wake_writer(lock);
        work_done_.wait(lock, [&] { return jobs_.front()->done; });
        take_done(lock);
    }
    bytes_held_ += bytes.size();
    console_.hold();
    // The file's own lines are printed after this: they are held for it.
    unwoken_jobs_ += 1;
    unwoken_bytes_ += bytes.size();
    jobs_.push_back(std::make_unique<Job>(Job{std::move(file), std::move(bytes), console_.mark(), false, nullptr}));
    if (unwoken_jobs_ >= kWakeJobs || unwoken_bytes_ >= kWakeBytes) wake_writer(lock);
}

void WriteBehind::wake_writer(std::unique_lock<std::mutex>&) {
    unwoken_jobs_ = unwoken_bytes_ = 0;
    work_ready_.notify_one();
}

void WriteBehind::settle() {
    std::unique_lock lock(mutex_);
    wake_writer(lock);
    work_done_.wait(lock, [&] { return failed_ || next_to_run_ == first_number_ + jobs_.size(); });
    // A failed job stops the thread before the ones after it: it is the
    // last done.
    take_done(lock);
}

void WriteBehind::take_done(std::unique_lock<std::mutex>& lock) {
    while (!jobs_.empty() && jobs_.front()->done) {
        if (jobs_.front()->error) undo(lock);
        bytes_held_ -= jobs_.front()->bytes.size();
        jobs_.pop_front();
        ++first_number_;
    }
    std::erase_if(created_, [&](const Created& file) { return file.handed_before <= first_number_; });
    if (jobs_.empty())
        console_.release_all();
    else
        console_.release(jobs_.front()->mark);
}

void WriteBehind::undo(std::unique_lock<std::mutex>& lock) {
    Job& failed = *jobs_.front();
    const std::exception_ptr error = failed.error;
    console_.drop_after(failed.mark);
    for (const Created& file : created_)
        if (file.handed_before > first_number_) ::unlink(file.path.c_str());
    created_.clear();
    // The files after it stay as they were made: closed unwritten.
    jobs_.clear();
    bytes_held_ = 0;
    lock.unlock();
    std::rethrow_exception(error);
}

}  // namespace wad
