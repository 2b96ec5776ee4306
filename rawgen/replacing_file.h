// A raw entry file written under a temporary name in the same directory and
// renamed into place only when its conversion succeeded, so that a failed
// conversion leaves an existing file of that name as it was and no partial one.
#pragma once

#include <optional>
#include <string>

#include "files.h"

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
    std::string temporary_;
    std::optional<OutputFile> out_;
    bool pending_ = true;
};
