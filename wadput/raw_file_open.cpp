// Opening raw entry files ahead on the compute pool, and the batch lines
// stored with them.
#include "wadput/raw_file_open.h"

#include <algorithm>

#include "common/ordered_jobs.h"

namespace wad::wadput {

std::optional<InputFile> open_raw_file_ahead(const std::string& path, const std::vector<FileIdentity>& written) {
    auto file = InputFile::open_to_take_whole(path);
    if (!file) return std::nullopt;
    // A file the run writes is read as it stands when its turn comes.
    if (std::find(written.begin(), written.end(), file->identity()) != written.end()) return std::nullopt;
    file->read_first_block();
    return file;
}

void store_lines(const BatchTable& table, const std::vector<FileIdentity>& written, EntryStore& store) {
    ComputePool pool(compute_threads(kMostOpeningThreads));
    std::size_t next = 0;
    run_ordered_jobs<const BatchLine*, std::optional<InputFile>>(
        pool, PlanAhead::yes,
        [&](std::vector<const BatchLine*>& window) {
            while (next < table.size() && window.size() < kWindowFiles) window.push_back(&table[next++]);
            return next < table.size() ? NextWindow::now : NextWindow::none;
        },
        [&written](const BatchLine* line) { return open_raw_file_ahead(line->raw_entry_file(), written); },
        [&store](const BatchLine* line, std::optional<InputFile>& file) {
            store.store(line->raw_entry_file(), std::move(file), line->entry);
        });
    store.flush();
}

}  // namespace wad::wadput
