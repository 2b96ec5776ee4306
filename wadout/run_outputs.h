// The files one run of wadout writes. Before a file is created it is
// compared (device and inode, so links and other spellings count) with the
// archive and the batch list being read: no output replaces an input. And
// within the run, a file written for one entry is not replaced by the file
// of an entry of another name; files left by earlier runs are replaced.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "common/files.h"
#include "wadout/export_settings.h"

namespace wad::wadout {

class RunOutputs {
public:
    RunOutputs(const ExportSettings& settings, const InputFile& archive);

    // Creates the output file, which replaces one of that name when it is
    // closed complete (OutputFile::create). Fails, before
    // anything is changed, when the path names the archive or the batch list
    // file (and takes back a claim of the path); a failure to create it
    // throws `failure_format` (a "%s" for the path) as a failure -q silences.
    OutputFile create(const std::string& path, const char* failure_format);

    // Records that `owner` (an entry's or a map's name) writes the file.
    // When an owner of another name wrote it earlier in this run, nothing is
    // recorded and that owner's name is returned.
    std::optional<std::string> claim(const std::string& path, const std::string& owner);

private:
    // Fails when the path names the archive or the batch list file.
    void refuse_input(const std::string& path) const;

    const ExportSettings& settings_;
    FileIdentity archive_;
    std::optional<FileIdentity> batch_list_;
    std::map<std::string, std::string> owners_;  // file written -> whose it is
};

}  // namespace wad::wadout
