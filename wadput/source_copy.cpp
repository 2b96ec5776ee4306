// The walk over the source directory and copy entry. The new WAD keeps the
// source's 12 header bytes as its placeholder, so its identification (IWAD
// or PWAD) is the source's. Records whose data lies outside the source file
// are reported, never padded.
#include "wadput/source_copy.h"

#include <unordered_map>
#include <vector>

#include "common/failure.h"
#include "common/wad_directory.h"
#include "wadput/store_entry.h"

namespace wad::wadput {

namespace {

// Entry name -> first batch slot with that name (the first slot wins).
using ReplacementIndex = std::unordered_map<std::string, std::size_t>;

ReplacementIndex index_by_entry_name(const BatchTable& table) {
    ReplacementIndex index;
    for (std::size_t slot = 0; slot < table.size(); ++slot) index.try_emplace(table[slot].entry, slot);
    return index;
}

// The failure of an entry whose data cannot be copied from the source: a
// negative size, or data outside the file. Nothing for a good entry.
void check_copied_entry(const InputFile& source, std::int64_t source_size, const WadEntry& record) {
    const std::string name = record.name.text();
    if (record.size < 0)
        throw Failure(format_text("Entry %s of WAD file %s has a negative size", name.c_str(),
                                  source.path().c_str()));
    if (record.size > 0 && (record.position < 0 ||
                            static_cast<std::int64_t>(record.position) + record.size > source_size))
        throw Failure(format_text("Entry %s of WAD file %s runs past the end of the file", name.c_str(),
                                  source.path().c_str()));
}

// Entries copied unchanged whose data follow one another in the source are
// copied as one run, inside the kernel where the files allow it, through
// the buffers otherwise. The messages stay one per entry: its "Copying"
// line, then "Done" once its bytes are in the new WAD.
class CopyRun {
public:
    CopyRun(InputFile& source, NewWad& wad, Console& console) : source_(source), wad_(wad), console_(console) {}

    // A checked entry joins the run when its data follow the run's (an
    // entry without data joins any run); otherwise the run is copied first
    // and the entry starts the next one.
    void add(const WadEntry& record) {
        if (record.size > 0) {
            if (has_data_ && record.position != data_end_) flush();
            if (!has_data_) data_start_ = data_end_ = record.position;
            has_data_ = true;
            data_end_ += record.size;
        }
        entries_.push_back(record);
    }

    // Copies and reports every entry of the run, in order.
    void flush() {
        std::int64_t copied_to = data_start_;  // source bytes before this are in the new WAD
        std::int64_t reported_to = data_start_;  // and before this, reported
        for (const WadEntry& record : entries_) {
            // The record is rebuilt from the match name, so bytes after a NUL
            // in the source name field become NUL.
            const std::string name = record.name.text();
            WadEntry copy;
            copy.name = EntryName::from_text(name);
            copy.size = record.size;
            // Where its data start in the new WAD: behind those reported so far.
            copy.position = static_cast<std::int32_t>(wad_.data_end() - (copied_to - reported_to));
            console_.print("Copying %s (%ld bytes)...", name.c_str(), static_cast<long>(record.size));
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
                        throw Failure(format_text("Entry %s of WAD file %s could not be read whole", name.c_str(),
                                                  source_.path().c_str()));
                    copied_to = end;
                }
                reported_to = end;
            }
            wad_.add_record(copy);
            console_.print("Done\n");
        }
        entries_.clear();
        has_data_ = false;
    }

private:
    InputFile& source_;
    NewWad& wad_;
    Console& console_;
    std::vector<WadEntry> entries_;
    bool has_data_ = false;        // an entry of the run has data
    std::int64_t data_start_ = 0;  // the run's data in the source
    std::int64_t data_end_ = 0;
    bool in_kernel_ = true;  // until the kernel cannot copy between the files
};

}  // namespace

void build_from_source(ImportMode mode, InputFile& source, const BatchTable& table, NewWad& wad,
                       Console& console) {
    // A file too short to hold a header is no archive either.
    const auto header = read_wad_header(source);
    if (!header) throw Failure("Not a WAD file");
    wad.write_placeholder(*header);

    const std::int64_t source_size = source.size();
    const ReplacementIndex replacements =
        mode == ImportMode::replace ? index_by_entry_name(table) : ReplacementIndex{};

    DirectoryWalk walk(source, *header);
    CopyRun run(source, wad, console);
    std::int64_t records_read = 0;
    while (const auto record = walk.next()) {
        ++records_read;
        const auto match = replacements.find(record->name.text());
        if (match == replacements.end()) {
            try {
                check_copied_entry(source, source_size, *record);
            } catch (const Failure&) {
                run.flush();  // the entries before it are copied and reported first
                throw;
            }
            run.add(*record);
        } else {
            run.flush();
            const BatchLine& line = table[match->second];
            store_entry(wad, line.raw_entry_file(), line.entry, console);
        }
    }
    run.flush();
    if (walk.truncated())
        throw Failure(format_text("Directory of WAD file %s ends after %lld of its %ld entries",
                                  source.path().c_str(), static_cast<long long>(records_read),
                                  static_cast<long>(header->entry_count)));

    if (mode == ImportMode::append) {
        for (const BatchLine& line : table) store_entry(wad, line.raw_entry_file(), line.entry, console);
    }
}

}  // namespace wad::wadput
