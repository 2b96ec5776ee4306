#include "common/staged_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "common/failure.h"
#include "common/folder_removal.h"
#include "common/shown_text.h"

namespace wad {

StagedFolder::StagedFolder(std::string temporary, std::string target, SignalCleanup cleanup)
    : temporary_(std::move(temporary)), target_(std::move(target)), cleanup_(std::move(cleanup)) {}

StagedFolder::StagedFolder(StagedFolder&& other) noexcept
    : temporary_(std::move(other.temporary_)),
      target_(std::move(other.target_)),
      cleanup_(std::move(other.cleanup_)),
      placed_(std::exchange(other.placed_, true)) {}

std::optional<StagedFolder> StagedFolder::make(const std::string& path) {
    std::string temporary = temporary_name_for(path);
    // Registered before it is made, so that a signal never leaves it.
    SignalCleanup cleanup(temporary, path.size(), SignalCleanup::Removal::folder);
    if (!cleanup.registered() || ::mkdir(temporary.c_str(), 0777) != 0) return std::nullopt;
    return StagedFolder(std::move(temporary), path, std::move(cleanup));
}

StagedFolder::~StagedFolder() {
    if (placed_) return;
    // Where a signal has taken the folder over, it removes it itself.
    if (cleanup_.release()) remove_folder(temporary_.c_str());
}

void StagedFolder::put_in_place() {
    // From here a signal finishes the move instead of removing the folder.
    if (!cleanup_.mark_finishing()) {
        for (;;) ::pause();  // a signal is ending the run and removes it
    }
    if (!move_folder_into_place(temporary_.c_str(), target_.c_str())) {
        while (run_ending_by_signal()) ::pause();
        throw Failure(format_text("Can't create directory %s", shown(target_).c_str()));
    }
    placed_ = true;
    cleanup_.release();
}

}  // namespace wad
