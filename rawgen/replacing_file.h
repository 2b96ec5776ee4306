// A raw entry file that appears only when its conversion succeeded: it is
// written under a temporary name and moved onto its own when complete, so a
// failed conversion leaves an older file as it was (a replaced file keeps
// its mode) and no partial file stays.
#pragma once

#include <optional>
#include <string>

#include "common/files.h"

namespace wad::rawgen {

class ReplacingFile {
public:
    // Nothing when the target cannot be replaced (an existing directory or a
    // file without write permission) or no temporary file can be created.
    static std::optional<ReplacingFile> create(const std::string& target);

    ReplacingFile(ReplacingFile&& other) noexcept = default;
    ReplacingFile& operator=(ReplacingFile&&) = delete;
    // Without commit() the temporary file is removed.
    ~ReplacingFile() = default;

    OutputFile& out() { return *out_; }

    // Closes the file (a failed write throws, naming the target) and moves
    // it into place under the target's name.
    void commit();

private:
    explicit ReplacingFile(OutputFile out);

    std::optional<OutputFile> out_;
};

}  // namespace wad::rawgen
