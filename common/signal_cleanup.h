// What a run made and must not leave behind when a signal ends it. Each
// program calls prepare_signals() at start-up: a size limit then makes a
// write fail (SIGXFSZ is ignored) instead of killing the process, and
// SIGINT, SIGTERM and SIGHUP remove every file registered here, finish the
// moves marked as finishing, and end the process by the same signal (so the
// shell sees 128 + its number). The registry is a fixed table that the
// handler reads without taking a lock or allocating.
#pragma once

#include <csignal>
#include <cstddef>
#include <string>

namespace wad {

// Ignores SIGXFSZ and installs the handler for SIGINT, SIGTERM and SIGHUP
// (a signal the run was started with ignored stays ignored, as a shell's
// background jobs expect).
void prepare_signals();

// One file registered for removal while its owner lives. A default one
// holds nothing.
class SignalCleanup {
public:
    // What a signal removes: a file, or a folder with every file in it.
    enum class Removal { file, folder };

    SignalCleanup() = default;
    // Registers `path`: a signal from now on removes it. When `target_length`
    // is given, the first that many bytes of `path` name where it is to go
    // once marked finishing (a folder goes there only where nothing is by
    // then). registered() is false when the table is full or the path is
    // longer than any the system opens.
    explicit SignalCleanup(const std::string& path, std::size_t target_length = 0, Removal removal = Removal::file);
    SignalCleanup(SignalCleanup&& other) noexcept;
    SignalCleanup& operator=(SignalCleanup&& other) noexcept;
    SignalCleanup(const SignalCleanup&) = delete;
    SignalCleanup& operator=(const SignalCleanup&) = delete;
    ~SignalCleanup() { release(); }

    bool registered() const { return slot_ >= 0; }
    // Takes the other's file into this registration, so that a signal
    // treats the two alike: both removed, or both moved once finishing. The
    // other is left holding nothing. False when either holds nothing or a
    // folder, or this one holds two already.
    bool take_partner(SignalCleanup& other);
    // From now on a signal moves the file (and its partner) onto its target
    // instead of removing it, in one step for both: for a pair that is being
    // put in place. False when a signal is ending the run already (it
    // removed them).
    bool mark_finishing();
    // Forgets the file (it was moved into place, or is to be removed). False
    // when a signal ending the run has taken it over.
    bool release();

private:
    int slot_ = -1;
};

// While one lives, the thread that made it holds SIGINT, SIGTERM and SIGHUP
// back; threads it starts meanwhile hold them back for good. The compute
// pool's threads start so: a signal's handler then runs on the run's own
// thread, between two of its steps, and never beside a step that makes,
// writes or moves a file.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t before_;  // the thread's mask before
};

// True once a signal has begun to end the run: what fails from then on
// (a file the handler moved or removed) is no failure to report.
bool run_ending_by_signal();

// A name for a temporary file beside `target`, one that no file a program
// writes for an entry can have and no other run uses: the target's name
// followed by "[wadtools-PID-N]".
std::string temporary_name_for(const std::string& target);

// True for a name made by temporary_name_for() (a leftover of a run that
// was killed), which no program takes as input.
bool is_temporary_name(const std::string& name);

}  // namespace wad
