// The walk over the source directory and copy entry. The new WAD keeps the
// source's 12 header bytes as its placeholder, so its identification (IWAD
// or PWAD) is the source's. Records whose data lies outside the source file
// are reported, never padded.
#include "wadput/source_copy.h"

#include <unordered_map>
#include <vector>

#include "common/shown_text.h"
#include "common/failure.h"
#include "common/wad_directory.h"
#include "wadput/copy_run.h"
#include "common/ordered_jobs.h"
#include "wadput/raw_file_open.h"
#include "wadput/store_entry.h"

namespace wad::wadput {

namespace {

// A window of records: at most this many (and kWindowFiles replaced ones).
constexpr std::size_t kWindowRecords = 512;

// A record read ahead, with the batch line that replaces it (or nothing).
struct RecordAhead {
    WadEntry record;
    const BatchLine* replacement;
};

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
    const WadEntry::Extent extent = record.extent(source_size);
    if (extent == WadEntry::Extent::inside) return;
    const std::string name = shown(record.name.text());
    if (extent == WadEntry::Extent::negative_size)
        throw Failure(format_text("Entry %s of WAD file %s has a negative size", name.c_str(),
                                  source.path().c_str()));
    throw Failure(format_text("Entry %s of WAD file %s runs past the end of the file", name.c_str(),
                              source.path().c_str()));
}

}  // namespace

void build_from_source(ImportMode mode, InputFile& source, const BatchTable& table, NewWad& wad,
                       Console& console) {
    // A file too short to hold a header is no archive either.
    const auto header = read_wad_header(source);
    if (!header) throw Failure("Not a WAD file");
    if (const auto damage = directory_damage(*header, source.size()))
        throw Failure(format_text(*damage == DirectoryDamage::negative_count
                                      ? "Directory of WAD file %s has a negative entry count"
                                      : "Directory of WAD file %s lies past the end of the file",
                                  source.path().c_str()));
    wad.write_placeholder(*header);

    const std::int64_t source_size = source.size();
    const ReplacementIndex replacements =
        mode == ImportMode::replace ? index_by_entry_name(table) : ReplacementIndex{};

    DirectoryWalk walk(source, *header);
    CopyRun run(source, wad, console);
    std::int64_t records_read = 0;
    EntryStore stores(wad, console);
    const std::vector<FileIdentity> written = wad.written_files();
    ComputePool pool(replacements.empty() ? 0 : compute_threads(kMostOpeningThreads));
    // The directory is read a window ahead of the copy, and the files of the
    // entries it replaces are opened meanwhile.
    run_ordered_jobs<RecordAhead, std::optional<InputFile>>(
        pool, PlanAhead::yes,
        [&](std::vector<RecordAhead>& window) {
            std::size_t files = 0;
            while (window.size() < kWindowRecords && files < kWindowFiles) {
                const auto record = walk.next();
                if (!record) return NextWindow::none;
                ++records_read;
                const auto match = replacements.find(record->name.text());
                const BatchLine* line = match == replacements.end() ? nullptr : &table[match->second];
                if (line) ++files;
                window.push_back(RecordAhead{*record, line});
            }
            return NextWindow::now;
        },
        [&written](const RecordAhead& next) -> std::optional<InputFile> {
            if (!next.replacement) return std::nullopt;
            return open_raw_file_ahead(next.replacement->raw_entry_file(), written);
        },
        [&](const RecordAhead& next, std::optional<InputFile>& file) {
            // Stored and copied entries take turns: what waits of the one kind
            // is written before the other kind writes.
            if (!next.replacement) {
                stores.flush();
                try {
                    check_copied_entry(source, source_size, next.record);
                } catch (const Failure&) {
                    run.flush();  // the entries before it are copied and reported first
                    throw;
                }
                run.add(next.record);
            } else {
                run.flush();
                const BatchLine& line = *next.replacement;
                stores.store(line.raw_entry_file(), std::move(file), line.entry);
            }
        });
    run.flush();
    stores.flush();
    if (walk.truncated())
        throw Failure(format_text("Directory of WAD file %s ends after %lld of its %ld entries",
                                  source.path().c_str(), static_cast<long long>(records_read),
                                  static_cast<long>(header->entry_count)));

    if (mode == ImportMode::append) store_lines(table, written, stores);
}

}  // namespace wad::wadput
