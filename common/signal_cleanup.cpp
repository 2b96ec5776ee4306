// The table of files to remove (or to move into place) when a signal ends
// the run, and the handler that walks it. A handler receives no argument, so
// the table is the one object of the programs that lives outside every
// function: a fixed array whose slots are claimed with atomic operations, so
// any thread may register while the handler may run on any other. The
// handler calls only system calls (unlink, rename, the removal of a folder's
// files, signal, sigprocmask and raise).
#include "common/signal_cleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unistd.h>

#include "common/folder_removal.h"

namespace wad {

namespace {

enum SlotState : int { kFree, kFilling, kPending, kFinishing, kClaimed };

// Files registered at once: the files being written ahead of a walk and the
// run's own few are far fewer.
constexpr int kSlots = 1024;

// A slot holds one file, or the two files of a pair (the second once
// second_ready is set), which a signal always treats alike.
struct CleanupTable {
    std::atomic<int> state[kSlots];
    std::atomic<bool> second_ready[kSlots];
    std::atomic<bool> folder[kSlots];  // a folder with its files, not a file
    std::size_t target_length[kSlots][2];
    char path[kSlots][2][PATH_MAX];
    std::atomic<bool> ending{false};
    std::atomic<unsigned long> names_made{0};
};

// Zero-initialised: every slot starts free.
CleanupTable table;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Moves the file onto the target its path begins with; a folder only where
// nothing is there by then, else it is removed.
void move_onto_target(const char* path, std::size_t target_length, bool folder) {
    char target[PATH_MAX];
    std::memcpy(target, path, target_length);
    target[target_length] = '\0';
    if (!folder) {
        ::rename(path, target);
        return;
    }
    if (!move_folder_into_place(path, target) && errno != ENOENT) remove_folder(path);
}

extern "C" void end_by_signal(int number) {
    table.ending.store(true);
    for (int slot = 0; slot < kSlots; ++slot) {
        int seen = kPending;
        const bool pending = table.state[slot].compare_exchange_strong(seen, kClaimed);
        const bool finishing =
            !pending && seen == kFinishing && table.state[slot].compare_exchange_strong(seen, kClaimed);
        if (!pending && !finishing) continue;
        const bool folder = table.folder[slot].load();
        const int files = table.second_ready[slot].load() ? 2 : 1;
        for (int file = 0; file < files; ++file) {
            if (!pending) move_onto_target(table.path[slot][file], table.target_length[slot][file], folder);
            else if (folder) remove_folder(table.path[slot][file]);
            else ::unlink(table.path[slot][file]);
        }
    }
    std::signal(number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(number);
}

}  // namespace

void prepare_signals() {
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = end_by_signal;
    sigemptyset(&action.sa_mask);
    for (int number : kEndingSignals) sigaddset(&action.sa_mask, number);
    for (int number : kEndingSignals) {
        struct sigaction before {};
        if (sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(number, &action, nullptr);
    }
}

bool run_ending_by_signal() { return table.ending.load(); }

EndingSignalsHeld::EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int number : kEndingSignals) sigaddset(&ending, number);
    pthread_sigmask(SIG_BLOCK, &ending, &before_);
}

EndingSignalsHeld::~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

SignalCleanup::SignalCleanup(const std::string& path, std::size_t target_length, Removal removal) {
    if (path.size() >= PATH_MAX || target_length > path.size()) return;
    for (int slot = 0; slot < kSlots; ++slot) {
        int seen = kFree;
        if (!table.state[slot].compare_exchange_strong(seen, kFilling)) continue;
        std::memcpy(table.path[slot][0], path.c_str(), path.size() + 1);
        table.target_length[slot][0] = target_length;
        table.second_ready[slot].store(false);
        table.folder[slot].store(removal == Removal::folder);
        table.state[slot].store(kPending);
        slot_ = slot;
        // A signal being handled may have passed this slot already: the
        // process is ending, and this thread waits for it rather than make
        // a file that nobody would remove.
        while (table.ending.load()) ::pause();
        return;
    }
}

SignalCleanup::SignalCleanup(SignalCleanup&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }

SignalCleanup& SignalCleanup::operator=(SignalCleanup&& other) noexcept {
    if (this != &other) {
        release();
        slot_ = other.slot_;
        other.slot_ = -1;
    }
    return *this;
}

bool SignalCleanup::take_partner(SignalCleanup& other) {
    if (slot_ < 0 || other.slot_ < 0 || table.second_ready[slot_].load()) return false;
    if (table.folder[slot_].load() || table.folder[other.slot_].load()) return false;
    // Written while the slot stays as it is: a signal meanwhile removes the
    // other's file through its own slot.
    std::memcpy(table.path[slot_][1], table.path[other.slot_][0], PATH_MAX);
    table.target_length[slot_][1] = table.target_length[other.slot_][0];
    table.second_ready[slot_].store(true);
    // A signal that took this slot over before it saw the second file
    // leaves the other's slot to remove it.
    if (table.state[slot_].load() == kClaimed) return true;
    other.release();
    return true;
}

bool SignalCleanup::mark_finishing() {
    if (slot_ < 0) return true;
    int seen = kPending;
    return table.state[slot_].compare_exchange_strong(seen, kFinishing) || seen == kFinishing;
}

bool SignalCleanup::release() {
    if (slot_ < 0) return true;
    // A slot the handler claimed stays claimed: the process is ending.
    bool freed = false;
    for (int seen : {kPending, kFinishing}) {
        if (table.state[slot_].compare_exchange_strong(seen, kFree)) {
            freed = true;
            break;
        }
    }
    slot_ = -1;
    return freed;
}

namespace {
constexpr std::string_view kTemporaryMark = "[wadtools-";
}

std::string temporary_name_for(const std::string& target) {
    const unsigned long number = table.names_made.fetch_add(1);
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "%s%ld-%lu]", kTemporaryMark.data(), static_cast<long>(::getpid()), number);
    return target + suffix;
}

bool is_temporary_name(const std::string& name) {
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string::npos || name.back() != ']') return false;
    // PID-N]: digits, a dash, digits, the bracket.
    std::size_t at = mark + kTemporaryMark.size();
    auto digits = [&] {
        const std::size_t start = at;
        while (at < name.size() && name[at] >= '0' && name[at] <= '9') ++at;
        return at > start;
    };
    if (!digits() || at >= name.size() || name[at++] != '-' || !digits()) return false;
    return at + 1 == name.size();
}

}  // namespace wad
