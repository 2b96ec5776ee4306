// Temporary-name-then-rename output of the converter.
#include "rawgen/replacing_file.h"

#include <unistd.h>

#include "common/failure.h"
#include "common/platform.h"

namespace wad::rawgen {

namespace {

// An existing target that could not be opened for writing would have refused
// the conversion; renaming over it must not bypass that protection.
bool target_is_replaceable(const std::string& target) {
    if (!platform::path_exists(target)) return true;
    return !platform::is_directory(target) && ::access(target.c_str(), W_OK) == 0;
}

}  // namespace

std::optional<ReplacingFile> ReplacingFile::create(const std::string& target) {
    // The usual case: no file of that name yet, so nothing to keep.
    if (auto out = OutputFile::create_new(target)) return ReplacingFile(target, std::string(), std::move(*out));
    if (!target_is_replaceable(target)) return std::nullopt;
    // An exclusive create never takes over a file that is already there.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = target + ".rawgen-" + std::to_string(attempt);
        if (auto out = OutputFile::create_new(temporary, target))
            return ReplacingFile(target, std::move(temporary), std::move(*out));
        if (!platform::path_exists(temporary)) break;  // not a name clash: give up
    }
    return std::nullopt;
}

ReplacingFile::ReplacingFile(std::string target, std::string temporary, OutputFile out)
    : target_(std::move(target)), temporary_(std::move(temporary)), out_(std::move(out)) {}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      out_(std::move(other.out_)),
      pending_(other.pending_) {
    other.pending_ = false;
}

ReplacingFile::~ReplacingFile() {
    if (!pending_) return;
    out_.reset();  // closes the stream before the name goes
    platform::remove_file(temporary_.empty() ? target_ : temporary_);
}

void ReplacingFile::commit() {
    out_->close();  // a failed write names the target
    // The file replaced keeps its mode (a read-only one stays read-only,
    // though root may replace it).
    if (!temporary_.empty() &&
        (!platform::copy_mode(target_, temporary_) || !platform::rename_file(temporary_, target_)))
        throw Failure(write_error_message(target_));
    pending_ = false;
}

}  // namespace wad::rawgen
