// A raw entry file that appears only when its conversion succeeded: when no
// file of that name exists it is created under the name itself and removed
// again on failure; an existing file is replaced through a temporary name
// and a rename, so a failed conversion leaves it as it was, and a replaced
// file keeps its mode. No partial file stays either way.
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

    ReplacingFile(ReplacingFile&& other) noexcept;
    ReplacingFile& operator=(ReplacingFile&&) = delete;
    // Without commit() the temporary file is removed.
    ~ReplacingFile();

    OutputFile& out() { return *out_; }

    // Closes the file (a failed write throws, naming the target) and moves
    // it into place under the target's name.
    void commit();

private:
    ReplacingFile(std::string target, std::string temporary, OutputFile out);

    std::string target_;
    std::string temporary_;  // empty when written under the target's own name
    std::optional<OutputFile> out_;
    bool pending_ = true;
};

}  // namespace wad::rawgen
