// The read-ahead of raw entry files in groups on an ordered pipeline,
// started with the first group.
#include "wadput/raw_file_read_ahead.h"

#include <algorithm>

namespace wad::wadput {

RawFileReadAhead::RawFileReadAhead(std::vector<FileIdentity> written)
    : written_(std::move(written)), workers_(pipeline_workers(kMaxWorkers)) {}

std::optional<InputFile> RawFileReadAhead::open_ahead(const std::string& path,
                                                      const std::vector<FileIdentity>& written,
                                                      std::atomic<std::int64_t>& bytes_held) {
    auto file = InputFile::open_if_regular(path);
    if (!file) return std::nullopt;
    // A file the run writes is read as it stands when its turn comes.
    if (std::find(written.begin(), written.end(), file->identity()) != written.end()) return std::nullopt;
    const auto bytes = static_cast<std::int64_t>(file->buffer_size());
    // The bytes are claimed before the limit is checked and given back when they pass it, so two
    // workers cannot both count on the same free space.
    if (bytes_held.fetch_add(bytes, std::memory_order_relaxed) + bytes > kHeldBytes) {
        bytes_held.fetch_sub(bytes, std::memory_order_relaxed);
        return std::nullopt;
    }
    file->read_first_block();
    return file;
}

void RawFileReadAhead::follow_size(std::size_t buffer_bytes) {
    mean_buffer_ += (static_cast<double>(buffer_bytes) - mean_buffer_) / 16;
    // Aimed at half the limit, so that a mix of sizes seldom meets it.
    const auto fitting = static_cast<std::size_t>(static_cast<double>(kHeldBytes / 2) / std::max(mean_buffer_, 1.0));
    // A mean buffer of 4096 bytes gives 1 MB / 4096 = 256 files; below 2048 bytes the upper bound
    // of 512 holds.
    room_ = std::clamp(fitting, kMinHeldFiles, kMaxHeldFiles);
}

void RawFileReadAhead::request(const std::string& path) {
    ++held_;
    forming_.push_back(path);
    if (forming_.size() == kGroupFiles) hand_over();
}

void RawFileReadAhead::hand_over() {
    if (forming_.empty()) return;
    // The count is taken before the paths are moved out below; take() needs it to answer each
    // request of a group without a ticket.
    Group group{std::nullopt, forming_.size()};
    if (workers_ > 0) {
        if (!pipeline_) pipeline_.emplace(workers_, kMaxHeldFiles / kGroupFiles + 1);
        group.ticket = pipeline_->submit([paths = std::move(forming_), written = &written_, bytes = &bytes_held_] {
            OpenedGroup opened;
            opened.reserve(paths.size());
            for (const std::string& path : paths) opened.push_back(open_ahead(path, *written, *bytes));
            return opened;
        });
    }
    // Empties the list whether its paths were moved to a task or, without workers, are simply
    // dropped.
    forming_.clear();
    groups_.push_back(group);
}

void RawFileReadAhead::wake() {
    hand_over();
    if (pipeline_) pipeline_->wake();
}

std::optional<InputFile> RawFileReadAhead::take() {
    if (taken_ == taking_.size()) {
        // The next file may still sit in a group that is not full. Unless that group is handed
        // over here, groups_ could be empty although a request is waiting for its answer.
        hand_over();
        if (groups_.empty()) return std::nullopt;  // nothing was requested
        const Group group = groups_.front();
        groups_.pop_front();
        taking_.clear();
        taken_ = 0;
        // Without a ticket the group becomes as many empty slots as it had files, so requests and
        // takes stay paired and the caller opens each file itself.
        if (group.ticket)
            taking_ = pipeline_->take(*group.ticket, Pipeline::Waiting::help);
        else
            taking_.resize(group.files);
    }
    --held_;
    std::optional<InputFile> file = std::move(taking_[taken_++]);
    // Gives back what open_ahead claimed for this file; an empty slot holds no claim, as a refused
    // one was returned there.
    if (file) bytes_held_.fetch_sub(static_cast<std::int64_t>(file->buffer_size()), std::memory_order_relaxed);
    follow_size(file ? file->buffer_size() : InputFile::kBlockSize);
    return file;
}

}  // namespace wad::wadput
