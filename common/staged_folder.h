// A folder made under a temporary name beside its own and moved onto it once
// its files are complete, for a run that fills a folder that was not there:
// its files are created in place inside it (no temporary each), and a run
// that fails, or that a signal ends, leaves no folder of that name.
#pragma once

#include <optional>
#include <string>

#include "common/signal_cleanup.h"

namespace wad {

class StagedFolder {
public:
    // Makes the temporary folder beside `path`; nothing when it cannot be
    // made (its parent must be there).
    static std::optional<StagedFolder> make(const std::string& path);

    StagedFolder(StagedFolder&& other) noexcept;
    StagedFolder& operator=(StagedFolder&&) = delete;
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;
    // One not moved into place is removed with everything in it.
    ~StagedFolder();

    // Where the files go until the folder is in place.
    const std::string& temporary() const { return temporary_; }
    const std::string& target() const { return target_; }

    // Moves the folder onto its name, never over anything there by then;
    // that, or a failed move, throws the Failure "Can't create directory X".
    void put_in_place();

private:
    StagedFolder(std::string temporary, std::string target, SignalCleanup cleanup);

    std::string temporary_;
    std::string target_;
    SignalCleanup cleanup_;
    bool placed_ = false;
};

}  // namespace wad
