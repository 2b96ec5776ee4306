// The work file "xyz_123.456" in the current directory, where the new WAD's
// directory records are collected while its data is written. It is created
// exclusively and removed again when its owner goes away, whatever happened,
// or when a signal ends the run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/files.h"
#include "common/signal_cleanup.h"
#include "common/wad_records.h"

namespace wad::wadput {

class WorkFile {
public:
    static constexpr const char* kName = "xyz_123.456";

    // A file of that name belongs to someone else: refuse to start.
    static void refuse_if_present();

    WorkFile();  // throws when it cannot be created
    ~WorkFile();
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    void append(const WadEntry& record);
    FileIdentity identity() const { return file_->identity(); }

    // Closes the collected records and copies them to the end of `to`;
    // returns the number of records copied.
    std::int64_t copy_to(OutputFile& to);

private:
    SignalCleanup cleanup_;  // first: registered before the file is made
    std::optional<OutputFile> file_;
    std::int64_t records_ = 0;
};

}  // namespace wad::wadput
