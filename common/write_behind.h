// Whole files written and closed on a thread of their own, so that the thread
// that makes a run's files goes on creating the next while the last ones are
// written. Nothing the user sees changes: the text printed after a file is
// handed over is held until the file is known to be written, and a write
// that fails is reported as if it had failed in its turn: the text printed
// since is dropped, the files created since are removed, and the files
// handed over after it are left as they were made (created, never written).
//
// The thread that hands files over may meanwhile only create new files
// (noted with created()), write to those and print; before it replaces a
// file or ends its run it settles.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/console.h"
#include "common/files.h"

namespace wad {

class WriteBehind {
public:
    // Throws std::system_error when its thread cannot start.
    explicit WriteBehind(Console& console);
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;
    // Files not yet written when it goes (a run that did not settle) are
    // closed unwritten.
    ~WriteBehind();

    // The run created this file new: it is removed should a file handed over
    // before it fail.
    void created(const std::string& path);
    // Hands over a created file and the bytes it is to hold. Waits first
    // while many files or bytes are still to be written. The files are
    // written in batches: the writing thread is woken when enough wait, or
    // by settle(). Throws like settle() when a file handed over earlier has
    // failed.
    void finish(OutputFile file, std::vector<std::uint8_t> bytes);
    // Waits until every file handed over is written and closed and prints
    // the text held for them. When one failed, throws its Failure, undone
    // as above.
    void settle();

private:
    struct Job {
        OutputFile file;
        std::vector<std::uint8_t> bytes;
        Console::Mark mark;  // where the text printed after the handover begins
        bool done = false;
        std::exception_ptr error;
    };
    struct Created {
        std::uint64_t handed_before;  // files handed over before it was created
        std::string path;
    };

    void work(std::stop_token stop);
    // Wakes the writing thread for the files waiting. Holds the lock.
    void wake_writer(std::unique_lock<std::mutex>& lock);
    // Takes the files written from the front, prints the text they held
    // back, and undoes and throws on the first failed one. Holds the lock.
    void take_done(std::unique_lock<std::mutex>& lock);
    // The front job failed: drops the text and removes the files that came
    // after it, then throws its failure.
    [[noreturn]] void undo(std::unique_lock<std::mutex>& lock);

    Console& console_;
    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable work_done_;
    std::deque<std::unique_ptr<Job>> jobs_;  // handed over and not yet taken, oldest first
    std::uint64_t first_number_ = 0;         // the number of jobs_.front()
    std::uint64_t next_to_run_ = 0;          // the number of the next job to write
    std::size_t bytes_held_ = 0;
    std::size_t unwoken_jobs_ = 0;           // handed over since the thread was last woken
    std::size_t unwoken_bytes_ = 0;
    bool failed_ = false;                    // a job failed: no later one is written
    std::vector<Created> created_;           // files created while jobs were held
    std::jthread thread_;                    // last: stopped and joined before the rest goes
};

}  // namespace wad
