// The temporary files that go into place together once every one of them is
// complete: one file alone, or a picture's image and its header file. A
// member that fails (or is dropped unclosed) keeps the whole set from moving,
// and the temporaries that did not move are removed when the set goes, so an
// older file of each name stays as it was.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "common/signal_cleanup.h"

namespace wad {

class ReplacementSet {
public:
    // replace: over a file of that name; only_new: never over one, which
    // fails with `exists_message`.
    enum class Placement { replace, only_new };

    ReplacementSet() = default;
    ReplacementSet(const ReplacementSet&) = delete;
    ReplacementSet& operator=(const ReplacementSet&) = delete;
    ~ReplacementSet();

    void add(std::string temporary, std::string target, SignalCleanup cleanup, Placement placement,
             std::string exists_message = {});
    // Takes every member of the other set, before any of either is complete
    // (a set holds one file, or the two of a pair).
    void take_members_of(ReplacementSet& other);

    // One member's file is complete and closed. When it is the last, every
    // member is moved onto its name; a move that fails throws the Failure
    // naming that file.
    void member_complete();

private:
    struct Member {
        std::string temporary;
        std::string target;
        SignalCleanup cleanup;
        Placement placement;
        std::string exists_message;
        bool moved = false;
    };
    void move_all();
    static void move_into_place(Member& member);

    std::vector<Member> members_;
    std::atomic<std::size_t> incomplete_{0};
};

}  // namespace wad
