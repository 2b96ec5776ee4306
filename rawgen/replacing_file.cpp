// The converter's raw entry file, put in place only when its conversion
// succeeded.
#include "rawgen/replacing_file.h"

namespace wad::rawgen {

std::optional<ReplacingFile> ReplacingFile::create(const std::string& target) {
    auto out = OutputFile::create(target);
    if (!out) return std::nullopt;
    return ReplacingFile(std::move(*out));
}

ReplacingFile::ReplacingFile(OutputFile out) : out_(std::move(out)) {}

void ReplacingFile::commit() {
    out_->close();  // a failed write names the target
}

}  // namespace wad::rawgen
