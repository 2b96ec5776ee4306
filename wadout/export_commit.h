// The commit of an export's jobs, in the order the walk planned them, on the
// walk's thread: every output claimed, created and written, every message
// printed. A refused entry or map is reported and the run goes on; any other
// failure ends it.
#pragma once

#include <optional>

#include "common/console.h"
#include "common/files.h"
#include "wadout/entry_job.h"
#include "wadout/export_settings.h"
#include "wadout/map_export.h"
#include "wadout/run_outputs.h"

namespace wad::wadout {

class ExportCommit {
public:
    ExportCommit(InputFile& archive, const ExportSettings& settings, Console& console, RunOutputs& outputs)
        : archive_(archive), settings_(settings), console_(console), outputs_(outputs) {}

    void commit(const EntryJob& job, EntryOutput& output);

    // True when an entry or a map was refused on the way.
    bool refused() const { return refused_; }

private:
    void export_entry(const EntryJob& job, EntryOutput& output);
    void begin_map(const EntryJob& job);
    void report(const Failure& refusal);

    InputFile& archive_;
    const ExportSettings& settings_;
    Console& console_;
    RunOutputs& outputs_;
    std::optional<MapExport> map_;  // the open map; nothing while a refused map's sections pass
    bool refused_ = false;
};

}  // namespace wad::wadout
