// Walks the directory once, following sections and maps, and plans a job for
// each entry the settings select (ends early for a single named entry); the
// jobs are computed on the run's compute pool and committed in order.
#include "wadout/entry_walk.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/failure.h"
#include "common/map_format.h"
#include "common/ordered_jobs.h"
#include "common/shown_text.h"
#include "common/wad_directory.h"
#include "wadout/archive_lookups.h"
#include "wadout/entry_dispatch.h"
#include "wadout/entry_export.h"
#include "wadout/entry_job.h"
#include "wadout/entry_selection.h"
#include "wadout/export_commit.h"
#include "wadout/map_records.h"
#include "wadout/palette_file.h"

namespace wad::wadout {

namespace {

// Decoding and encoding take less than reading and writing the files on the
// run's thread: a few threads keep up with it (PNG's deflate takes most).
constexpr unsigned kMostComputeThreads = 3;
// A window of jobs: at most this many, and this many bytes read for them
// (a larger entry or piece makes a window of its own).
constexpr std::size_t kWindowJobs = 64;
constexpr std::size_t kWindowBytes = 1 << 20;

struct MapMarker {
    std::int32_t index;
    std::string name;
};

class EntryWalk {
public:
    EntryWalk(InputFile& archive, const WadHeader& header, const ExportSettings& settings)
        : archive_(archive),
          archive_size_(archive.size()),
          walk_(archive, header),
          settings_(settings),
          selection_(settings),
          // Without wadout.pal the archive's own PLAYPAL colours the images.
          palette_([&archive, &header] { return archive_palette(archive, header); }) {}

    // Plans the next window of jobs. A
    // failure of the walk (an entry or map section outside the archive) is
    // thrown after the jobs planned before it.
    NextWindow plan(std::vector<EntryJob>& window);
    // True when something was exported or a map was begun.
    bool found() const { return found_; }

private:
    enum class Step { next, stop };

    Step step();
    Step handle(const WadEntry& entry, std::int32_t index);
    Step handle_in_map(const WadEntry& entry);
    void begin_map(const WadEntry& things);
    void check_map_sections(const WadEntry& things);
    void refuse_udmf_map(const WadEntry& text_map);
    void plan_section(const WadEntry& entry);
    void plan_entry(const WadEntry& entry);
    void end_map(std::vector<std::string> left_out);
    bool switch_section(std::uint64_t name_key) { return wadout::switch_section(sections_, name_key); }
    bool selected_as_map(std::uint64_t name_key) const { return selection_.selected_as_map(name_key); }
    bool selected(std::uint64_t name_key) const { return selection_.selected(name_key, sections_); }
    // Without -m and without a batch list the walk ends at the first find.
    bool single_find_done() const { return found_ && !settings_.match && !settings_.batch_run; }
    std::vector<std::string> trailing_map_entries(const WadEntry& first);
    void add(EntryJob job) {
        window_bytes_ += job_weight(job);
        window_->push_back(std::move(job));
    }

    InputFile& archive_;
    const std::int64_t archive_size_;
    DirectoryWalk walk_;
    const ExportSettings& settings_;
    EntrySelection selection_;
    RunPalette palette_;
    Sections sections_;
    std::optional<MapMarker> marker_;
    bool in_map_ = false;  // the sections of a map are being planned
    // The section whose pieces are being planned, and where its next piece
    // begins: one piece a step, so a window holds a few of them.
    std::optional<WadEntry> open_section_;
    std::size_t next_piece_at_ = 0;
    bool found_ = false;
    bool ended_ = false;
    std::vector<EntryJob>* window_ = nullptr;  // of plan()
    std::size_t window_bytes_ = 0;
};

NextWindow EntryWalk::plan(std::vector<EntryJob>& window) {
    window_ = &window;
    window_bytes_ = 0;
    while (!ended_ && window.size() < kWindowJobs && window_bytes_ < kWindowBytes)
        if (step() == Step::stop) ended_ = true;
    return ended_ ? NextWindow::none : NextWindow::now;
}

EntryWalk::Step EntryWalk::step() {
    if (open_section_) {
        EntryJob piece = section_piece(archive_, *open_section_, next_piece_at_);
        next_piece_at_ += piece.bytes.size();
        if (piece.last_piece) open_section_.reset();
        add(std::move(piece));
        return Step::next;
    }
    const auto passed_over = [this](std::uint64_t name_key) { return selection_.passed_over(name_key); };
    // Outside a map, and not right after a map's marker (THINGS may follow),
    // only the records the selection may act on are read.
    if (!in_map_ && !(marker_ && marker_->index == walk_.index())) walk_.pass_over(passed_over);
    const auto entry = walk_.next();
    if (!entry) {
        // The directory ended inside a map.
        if (in_map_) end_map({});
        return Step::stop;
    }
    if (in_map_) {
        if (handle_in_map(*entry) == Step::stop) return Step::stop;
        if (in_map_) return Step::next;  // the entry was a section of the open map
    }
    return handle(*entry, walk_.index());
}

// A map entry becomes a section of the open map; any other entry ends the
// map, and then the walk too unless a batch list is being worked through.
EntryWalk::Step EntryWalk::handle_in_map(const WadEntry& entry) {
    if (find_map_section_by_key(entry.name.key())) {
        plan_section(entry);
        return Step::next;
    }
    end_map(trailing_map_entries(entry));
    return settings_.batch_run ? Step::next : Step::stop;
}

void EntryWalk::end_map(std::vector<std::string> left_out) {
    EntryJob job;
    job.kind = EntryJob::Kind::map_end;
    job.left_out = std::move(left_out);
    add(std::move(job));
    in_map_ = false;
}

// Every section of the map that begins with this THINGS entry lies inside
// the archive, or the run fails before the text map file is created.
void EntryWalk::check_map_sections(const WadEntry& things) {
    std::optional<WadEntry> section = things;
    for (std::int32_t ahead = 1; section && find_map_section(section->name.text()); ++ahead) {
        if (const auto damage = entry_damage(*section, archive_size_, settings_.wad_file)) throw Failure(*damage);
        section = walk_.peek(ahead);
    }
}

void EntryWalk::begin_map(const WadEntry& things) {
    check_map_sections(things);
    found_ = true;
    EntryJob job;
    job.kind = EntryJob::Kind::map_begin;
    job.name = marker_->name;
    add(std::move(job));
    in_map_ = true;
    plan_section(things);
}

void EntryWalk::plan_section(const WadEntry& entry) {
    open_section_ = entry;
    next_piece_at_ = 0;
}

// A map in the UDMF form (its marker, TEXTMAP ... ENDMAP) has none of the
// ten entries a text map file holds: the user is told which entries to
// export by name instead (the whole-archive road carries them raw). The walk
// goes on; the run ends with status 1.
void EntryWalk::refuse_udmf_map(const WadEntry& text_map) {
    found_ = true;
    std::string names;
    std::optional<WadEntry> entry = text_map;
    for (std::int32_t ahead = 1; entry; ++ahead) {
        const std::string name = entry->name.text();
        names += (names.empty() ? "" : ", ") + name;
        if (name == "ENDMAP") break;
        entry = walk_.peek(ahead);
    }
    EntryJob job;
    job.kind = EntryJob::Kind::refusal;
    job.refusal = Failure::refusal(format_text(
        "%s is a UDMF map (TEXTMAP ... ENDMAP), which a text map file cannot hold: export its entries by name "
        "(%s), or the whole archive with -w.",
        marker_->name.c_str(), names.c_str()));
    add(std::move(job));
}

// The entries that belong to the map (BEHAVIOR, GL nodes, ...) from the one
// that ended the map on.
std::vector<std::string> EntryWalk::trailing_map_entries(const WadEntry& first) {
    std::vector<std::string> names;
    std::optional<WadEntry> entry = first;
    for (std::int32_t ahead = 1; entry; ++ahead) {
        const std::string name = entry->name.text();
        if (!is_map_trailing_entry(name)) break;
        names.push_back(name);
        entry = walk_.peek(ahead);
    }
    return names;
}

// The name is made text only for the entries the walk acts on: this runs
// for every record of the directory.
EntryWalk::Step EntryWalk::handle(const WadEntry& entry, std::int32_t index) {
    static constexpr std::uint64_t kThings = EntryName::key_of("THINGS");
    static constexpr std::uint64_t kTextMap = EntryName::key_of("TEXTMAP");
    const std::uint64_t key = entry.name.key();
    if (switch_section(key)) return Step::next;  // markers are never exported

    if (entry.size == 0 && selected_as_map(key)) {
        marker_ = MapMarker{index, entry.name.text()};
        return Step::next;
    }
    if (key == kThings && marker_ && marker_->index == index - 1) {
        begin_map(entry);
        return Step::next;
    }
    if (key == kTextMap && marker_ && marker_->index == index - 1) refuse_udmf_map(entry);
    if (entry.size == 0) return Step::next;

    if (selected(key)) {
        // A start position picks one of several single entries of that name.
        const bool other_position = !settings_.batch_run && settings_.start_position != 0 &&
                                    entry.position != settings_.start_position;
        if (other_position) return Step::next;
        plan_entry(entry);
    }
    return single_find_done() ? Step::stop : Step::next;
}

void EntryWalk::plan_entry(const WadEntry& entry) {
    found_ = true;
    // What the output needs is checked before any file of it is created.
    if (const auto damage = entry_damage(entry, archive_size_, settings_.wad_file)) throw Failure(*damage);
    EntryJob job = dispatch_entry(archive_, entry, entry.name.text(), settings_, sections_);
    if (job.kind == EntryJob::Kind::picture || job.kind == EntryJob::Kind::flat ||
        job.kind == EntryJob::Kind::texture_text) {
        palette_.read();
        job.palette = &palette_;
        read_job_bytes(archive_, job);
    }
    add(std::move(job));
}

}  // namespace

void export_entries(InputFile& archive, const WadHeader& header, const ExportSettings& settings,
                    Console& console, RunOutputs& outputs) {
    if (settings.entry_argument.empty()) throw Failure::unless_quiet("You must specify a full/partial WAD entry.");
    EntryWalk walk(archive, header, settings);
    ExportCommit commit(archive, settings, console, outputs);
    // Only images and map texts are computed: without -c, or for a single
    // entry, there is nothing for other threads.
    const bool many = settings.convert && (settings.match || settings.batch_run);
    ComputePool pool(many ? compute_threads(kMostComputeThreads) : 0);
    // The archive is never written by the run, so the walk may read ahead of
    // the commits.
    run_ordered_jobs<EntryJob, EntryOutput>(
        pool, PlanAhead::yes, [&](std::vector<EntryJob>& window) { return walk.plan(window); },
        [&settings](const EntryJob& job) { return compute_entry(job, settings); },
        [&](const EntryJob& job, EntryOutput& output) { commit.commit(job, output); });
    if (!walk.found())
        throw Failure::unless_quiet(format_text("Can't locate entry %s", shown(settings.entry_argument).c_str()));
    // Each refusal was reported where it happened.
    if (commit.refused()) throw Failure::silent();
}

}  // namespace wad::wadout
