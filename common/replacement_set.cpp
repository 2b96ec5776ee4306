// Moving complete temporaries onto their names: rename over an older file,
// or rename that refuses an existing name (link and unlink where the file
// system has no such rename).
#include "common/replacement_set.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "common/failure.h"
#include "common/files.h"

namespace wad {

ReplacementSet::~ReplacementSet() {
    // Where a signal has taken the files over, it removes them or moves them
    // into place itself: nothing is touched here.
    bool ours = true;
    for (Member& member : members_) ours = member.cleanup.release() && ours;
    if (!ours) return;
    for (Member& member : members_)
        if (!member.moved) ::unlink(member.temporary.c_str());
}

void ReplacementSet::add(std::string temporary, std::string target, SignalCleanup cleanup, Placement placement,
                         std::string exists_message) {
    members_.push_back(Member{std::move(temporary), std::move(target), std::move(cleanup), placement,
                              std::move(exists_message)});
    incomplete_.fetch_add(1);
}

void ReplacementSet::take_members_of(ReplacementSet& other) {
    // A signal treats the files of the set alike (see move_all): the other's
    // registration joins the first member's.
    for (Member& member : other.members_) {
        if (!members_.empty()) members_.front().cleanup.take_partner(member.cleanup);
        members_.push_back(std::move(member));
    }
    incomplete_.fetch_add(other.incomplete_.exchange(0));
    other.members_.clear();
}

void ReplacementSet::member_complete() {
    if (incomplete_.fetch_sub(1) == 1) move_all();
}

void ReplacementSet::move_all() {
    // Once the first of a pair is in place, a signal puts the other in place
    // too instead of removing it: the pair stays whole. Their registration
    // is one, so a signal finds both pending (and removes both) or both
    // finishing.
    if (members_.size() > 1 && !members_.front().cleanup.mark_finishing()) {
        // A signal is ending the run and has removed both: nothing to move.
        for (;;) ::pause();
    }
    for (Member& member : members_) {
        try {
            move_into_place(member);
        } catch (const Failure&) {
            // The signal's handler moved or removed it: the run is ending.
            while (run_ending_by_signal()) ::pause();
            throw;
        }
        member.moved = true;
    }
    for (Member& member : members_) member.cleanup.release();
}

void ReplacementSet::move_into_place(Member& member) {
    const char* from = member.temporary.c_str();
    const char* to = member.target.c_str();
    if (member.placement == Placement::replace) {
        if (std::rename(from, to) != 0) throw Failure(write_error_message(member.target));
        return;
    }
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return;
    if (errno == EEXIST) throw Failure(member.exists_message);
    if (errno != EINVAL && errno != ENOSYS) throw Failure(write_error_message(member.target));
    // No such rename here: a link never replaces a file either.
    if (::link(from, to) != 0) {
        if (errno == EEXIST) throw Failure(member.exists_message);
        throw Failure(write_error_message(member.target));
    }
    ::unlink(from);
}

}  // namespace wad
