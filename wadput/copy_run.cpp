// The three ways a run of unchanged entries is copied, and which one a run
// takes. A gathered copy replaces one in-kernel copy per stretch without gaps,
// each costing a system call, with a read and a write for the whole run.
#include "wadput/copy_run.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "common/shown_text.h"
#include "common/failure.h"

namespace wad::wadput {

namespace {

// The most source bytes (gaps included) a gathered run reads at once, and the
// most pieces it writes in one call.
constexpr std::int64_t kGatherBytes = 1 << 20;
constexpr std::size_t kGatherPieces = 1024;
// The most entries a run holds, so that its records take at most 1 MB
// however long the archive's unbroken stretch of copied entries. Few runs
// meet it: a long stretch without gaps copies faster in one piece (its space
// set aside at once) than cut into many.
constexpr std::size_t kRunEntries = 1 << 16;
// The least data of a run whose disk space is set aside before it is copied.
constexpr std::int64_t kPreallocatedBytes = 256 << 10;

std::string unreadable_message(const std::string& name, const InputFile& source) {
    return format_text("Entry %s of WAD file %s could not be read whole", shown(name).c_str(), source.path().c_str());
}

}  // namespace

bool CopyRun::joins(const WadEntry& record) const {
    if (entries_.size() >= kRunEntries) return false;
    if (record.size <= 0 || !has_data_) return true;
    if (record.position < data_end_) return false;  // shared or earlier data: a run of its own
    if (record.position == data_end_ && gap_free_) return true;
    const bool new_piece = record.position != data_end_;
    return static_cast<std::int64_t>(record.position) + record.size - data_start_ <= kGatherBytes &&
           pieces_ + (new_piece ? 1 : 0) <= kGatherPieces;
}

void CopyRun::add(const WadEntry& record) {
    if (!joins(record)) flush();
    if (record.size > 0) {
        if (!has_data_) {
            data_start_ = data_end_ = record.position;
            gap_free_ = true;
            pieces_ = 1;
        } else if (record.position != data_end_) {
            gap_free_ = false;
            ++pieces_;
        }
        has_data_ = true;
        data_end_ = static_cast<std::int64_t>(record.position) + record.size;
        data_bytes_ += record.size;
    }
    entries_.push_back(record);
}

void CopyRun::flush() {
    if (!entries_.empty()) {
        // The blocks of a large run are set aside at once, so its writes
        // need not reserve them a page at a time; for a small one the call
        // costs more than it saves.
        if (data_bytes_ >= kPreallocatedBytes) wad_.preallocate(data_bytes_);
        if (!has_data_ || (gap_free_ && data_end_ - data_start_ > kGatherBytes))
            copy_in_kernel();
        else if (!copy_gathered())
            copy_through_buffers();
    }
    entries_.clear();
    has_data_ = false;
    gap_free_ = true;
    data_bytes_ = 0;
}

void CopyRun::report_start(const WadEntry& record) {
    // "Copying %s (%ld bytes)...", put together by hand: a run of tens of
    // thousands of entries spends more on printf than on its copy.
    char line[96];
    char* at = line;
    const auto put = [&at](std::string_view text) { at = std::copy(text.begin(), text.end(), at); };
    put("Copying ");
    const std::string_view name = record.name.view();
    if (std::none_of(name.begin(), name.end(), is_control_byte)) put(name);
    else put(shown(name));
    put(" (");
    at = std::to_chars(at, line + sizeof line, static_cast<long>(record.size)).ptr;
    put(" bytes)...");
    console_.write(std::string_view(line, static_cast<std::size_t>(at - line)));
}

void CopyRun::report_done(const WadEntry& record, std::int64_t position) {
    // The record is rebuilt from the match name, so bytes after a NUL in
    // the source name field become NUL.
    WadEntry copy;
    copy.name = EntryName::from_text(record.name.view());
    copy.size = record.size;
    copy.position = static_cast<std::int32_t>(position);
    wad_.add_record(copy);
    console_.write("Done\n");
}

bool CopyRun::copy_gathered() {
    const std::int64_t span = data_end_ - data_start_;
    if (span > kGatherBytes) return false;
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kGatherBytes);  // reads fill it

    std::vector<BytePiece> pieces;
    pieces.reserve(pieces_);
    std::int64_t piece_end = -1;  // where the last piece's data end in the source
    for (const WadEntry& record : entries_) {
        if (record.size <= 0) continue;
        const auto size = static_cast<std::size_t>(record.size);
        if (record.position == piece_end)
            pieces.back().size += size;
        else
            pieces.push_back(BytePiece{buffer_.get() + (record.position - data_start_), size});
        piece_end = static_cast<std::int64_t>(record.position) + record.size;
    }
    // Data that would pass the 2 GB limit are copied entry by entry, so the
    // refusal comes at the entry that passes it.
    if (data_bytes_ > wad_.room()) return false;
    if (source_.read_at(buffer_.get(), static_cast<std::size_t>(span), data_start_) != span) return false;

    GatheredWrite write(wad_, std::move(pieces));
    for (const WadEntry& record : entries_) {
        report_start(record);
        const std::int64_t position = write.next_position();
        write.write_next(std::max(record.size, 0));
        report_done(record, position);
    }
    return true;
}

void CopyRun::copy_in_kernel() {
    std::int64_t copied_to = data_start_;    // source bytes before this are in the new WAD
    std::int64_t reported_to = data_start_;  // and before this, reported
    for (const WadEntry& record : entries_) {
        report_start(record);
        // Where its data start in the new WAD: behind those reported so far.
        const std::int64_t position = wad_.data_end() - (copied_to - reported_to);
        if (record.size > 0) {
            const std::int64_t end = reported_to + record.size;
            if (in_kernel_ && copied_to < end) {
                const std::int64_t wanted = data_end_ - copied_to;
                const std::int64_t got = wad_.append_in_kernel(source_, copied_to, wanted);
                if (got < wanted) in_kernel_ = false;
                copied_to += got;
            }
            if (copied_to < end) {
                const std::int64_t rest = end - copied_to;
                if (!source_.seek(copied_to) || wad_.append_data(source_, rest) != rest)
                    throw Failure(unreadable_message(record.name.text(), source_));
                copied_to = end;
            }
            reported_to = end;
        }
        report_done(record, position);
    }
}

void CopyRun::copy_through_buffers() {
    for (const WadEntry& record : entries_) {
        report_start(record);
        const std::int64_t position = wad_.data_end();
        if (record.size > 0 && (!source_.seek(record.position) || wad_.append_data(source_, record.size) != record.size))
            throw Failure(unreadable_message(record.name.text(), source_));
        report_done(record, position);
    }
}

}  // namespace wad::wadput
