// Writing the new WAD. Positions and sizes of the archive are signed 32-bit
// fields, so data that would reach past 2 GB is refused instead of being
// given positions that wrap.
#include "wadput/new_wad.h"

#include <algorithm>
#include <limits>

#include "common/failure.h"
#include "common/platform.h"

namespace wad::wadput {

namespace {

constexpr std::int64_t kLargestPosition = std::numeric_limits<std::int32_t>::max();

std::string too_large_message(const std::string& path) {
    return format_text("New WAD file %s would be larger than 2 GB", path.c_str());
}

}  // namespace

NewWad::UnfinishedFile::UnfinishedFile(const std::string& path) : path(path) {
    const std::string refusal = format_text("Can't create new WAD file %s", path.c_str());
    file = OutputFile::create_to_appear(path, refusal);
    if (!file) throw Failure(refusal);
}

// An unfinished file never had the name: its temporary goes with it.
NewWad::UnfinishedFile::~UnfinishedFile() = default;

NewWad::NewWad(const std::string& path)
    : path_(path), out_(path), file_(*out_.file), identity_(file_.identity()), work_() {
    // The work file took the name the new WAD is to have.
    if (is_named(WorkFile::kName)) throw Failure(format_text("Can't create work file %s", WorkFile::kName));
}

bool NewWad::is_named(const std::string& path) const { return platform::same_place(path, path_); }

NewWad::~NewWad() = default;

void NewWad::write_placeholder(const WadHeader& header) {
    header_ = header;
    std::uint8_t bytes[WadHeader::kSize];
    header_.encode(bytes);
    file_.write(bytes, sizeof bytes);
    data_end_ = WadHeader::kSize;
}

std::int64_t NewWad::room() const { return kLargestPosition - data_end_; }

std::int64_t NewWad::append_data(InputFile& from, std::int64_t count) {
    if (count > room()) throw Failure(too_large_message(path_));
    const std::int64_t copied = copy_bytes(from, file_, count);
    // The entry's bytes reach the file before its "Wrote"/"Done" line.
    file_.flush();
    data_end_ += copied;
    return copied;
}

std::int64_t NewWad::append_in_kernel(InputFile& from, std::int64_t offset, std::int64_t count) {
    const std::int64_t copied = copy_in_kernel(from, offset, file_, std::min(count, room()));
    data_end_ += copied;
    return copied;
}

std::size_t NewWad::append_gathered(std::span<const BytePiece> pieces) {
    const std::size_t written = file_.write_gathered(pieces);
    data_end_ += static_cast<std::int64_t>(written);
    return written;
}

std::int64_t NewWad::append_rest(InputFile& from) {
    const std::int64_t fits = room();
    // One byte more than fits tells an input that is too large.
    const std::int64_t copied = copy_bytes(from, file_, fits + 1);
    if (copied > fits) throw Failure(too_large_message(path_));
    file_.flush();
    data_end_ += copied;
    return copied;
}

void NewWad::finish() {
    const std::int64_t records = work_.copy_to(file_);
    if (records > kLargestPosition) throw Failure(too_large_message(path_));
    // Data written before a rewind may reach past the directory's end.
    const std::int64_t end = data_end_ + records * static_cast<std::int64_t>(WadEntry::kSize);
    if (furthest_ > end) file_.truncate(end);
    header_.entry_count = static_cast<std::int32_t>(records);
    header_.directory_position = static_cast<std::int32_t>(data_end_);
    std::uint8_t bytes[WadHeader::kSize];
    header_.encode(bytes);
    file_.seek(0);
    file_.write(bytes, sizeof bytes);
    file_.close();  // moved onto its name, never over a file that appeared meanwhile
}

void GatheredWrite::write_next(std::int64_t count) {
    wanted_ += count;
    while (written_ < wanted_) {
        // After a short write the pieces start where it stopped.
        const BytePiece head = pieces_[first_];
        pieces_[first_] = BytePiece{head.data + into_first_, head.size - into_first_};
        std::size_t went = wad_.append_gathered(std::span(pieces_).subspan(first_));
        pieces_[first_] = head;
        written_ += static_cast<std::int64_t>(went);
        went += into_first_;
        while (first_ < pieces_.size() && went >= pieces_[first_].size) went -= pieces_[first_++].size;
        into_first_ = went;
    }
}

}  // namespace wad::wadput
