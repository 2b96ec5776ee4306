// The work file: records appended through a buffered stream, read back in
// blocks by the finish step, removed by the destructor.
#include "wadput/work_file.h"

#include "common/failure.h"
#include "common/platform.h"

namespace wad::wadput {

void WorkFile::refuse_if_present() {
    if (platform::path_exists(kName))
        throw Failure(format_text("Will not overwrite existing work file %s", kName));
}

// Registered before it is created, so that no signal finds it made and not
// yet registered: the name was found free when the run began, and a file
// someone else made under it since (the exclusive create fails) is left
// registered only until the refusal below.
WorkFile::WorkFile() : cleanup_(kName) {
    file_ = OutputFile::create_new(kName);
    if (!file_) {
        cleanup_.release();
        throw Failure(format_text("Can't create work file %s", kName));
    }
}

WorkFile::~WorkFile() {
    file_.reset();
    platform::remove_file(kName);
    cleanup_.release();
}

void WorkFile::append(const WadEntry& record) {
    std::uint8_t bytes[WadEntry::kSize];
    record.encode(bytes);
    file_->write(bytes, sizeof bytes);
    ++records_;
}

std::int64_t WorkFile::copy_to(OutputFile& to) {
    file_->close();
    auto records = InputFile::open(kName);
    const std::int64_t expected = records_ * static_cast<std::int64_t>(WadEntry::kSize);
    if (!records || copy_rest(*records, to) != expected)
        throw Failure(format_text("Error reading work file %s", kName));
    return records_;
}

}  // namespace wad::wadput
