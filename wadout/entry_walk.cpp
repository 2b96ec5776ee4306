// Walks the directory once, following sections and maps, and exports each
// entry the settings select; ends early for a single named entry.
#include "common/shown_text.h"
#include "wadout/entry_walk.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

#include "common/console_run.h"
#include "common/failure.h"
#include "common/map_format.h"
#include "common/write_behind.h"
#include "common/wad_directory.h"
#include "wadout/archive_palette.h"
#include "wadout/entry_dispatch.h"
#include "wadout/entry_selection.h"
#include "wadout/export_pipeline.h"
#include "wadout/map_export.h"

namespace wad::wadout {

namespace {

struct MapMarker {
    std::int32_t index;
    std::string name;
};

class EntryWalk {
public:
    EntryWalk(InputFile& archive, const WadHeader& header, const ExportSettings& settings, Console& console,
              RunOutputs& outputs, ExportPipeline* pipeline, WriteBehind* behind)
        : archive_(archive),
          settings_(settings),
          console_(console),
          outputs_(outputs),
          selection_(settings),
          // Without wadout.pal the archive's own PLAYPAL colours the images,
          // said once; an archive without one still asks for wadout.pal.
          palette_file_([&archive, &header] { return archive_palette(archive, header); },
                        [&console, &settings] {
                            if (!settings.quiet)
                                console.print("No wadout.pal here: the images take the colours of the archive's "
                                              "PLAYPAL (its first palette).\n");
                        }),
          pipeline_(pipeline),
          behind_(behind) {}

    // Runs the walk; true when something was exported or a map was begun.
    bool run(const WadHeader& header);
    // True when an entry or a map was refused on the way.
    bool refused() const { return refused_; }

private:
    enum class Step { next, stop };

    Step handle(const WadEntry& entry, std::int32_t index);
    Step handle_in_map(const WadEntry& entry);
    Step pass_over_refused_map(const WadEntry& entry);
    void begin_map(const WadEntry& things);
    void check_map_sections(const WadEntry& things);
    void refuse_udmf_map(const WadEntry& text_map);
    void report(const Failure& refusal);
    bool switch_section(std::uint64_t name_key) { return wadout::switch_section(sections_, name_key); }
    bool selected_as_map(std::uint64_t name_key) const { return selection_.selected_as_map(name_key); }
    bool selected(std::uint64_t name_key) const { return selection_.selected(name_key, sections_); }
    // Without -m and without a batch list the walk ends at the first find.
    bool single_find_done() const { return found_ && !settings_.match && !settings_.batch_run; }
    void export_entry(const WadEntry& entry, const std::string& name, std::int32_t index);
    std::vector<std::string> trailing_map_entries(const WadEntry& first);

    InputFile& archive_;
    std::int64_t archive_size_ = 0;
    DirectoryWalk* walk_ = nullptr;  // the walk of run()
    const ExportSettings& settings_;
    Console& console_;
    RunOutputs& outputs_;
    EntrySelection selection_;
    PaletteFile palette_file_;
    ExportPipeline* pipeline_;  // nothing when images are made inline
    WriteBehind* behind_;       // nothing when files are written inline
    Sections sections_;
    std::optional<MapMarker> marker_;
    std::optional<MapExport> map_;
    bool passing_over_map_ = false;  // the sections of a refused map
    bool found_ = false;
    bool refused_ = false;
};

bool EntryWalk::run(const WadHeader& header) {
    DirectoryWalk walk(archive_, header);
    walk_ = &walk;
    archive_size_ = archive_.size();
    const auto passed_over = [this](std::uint64_t name_key) { return selection_.passed_over(name_key); };
    while (true) {
        // Outside a map, and not right after a map's marker (THINGS may
        // follow), only the records the selection may act on are read.
        if (!map_ && !passing_over_map_ && !(marker_ && marker_->index == walk.index())) walk.pass_over(passed_over);
        const auto entry = walk.next();
        if (!entry) break;
        if (pipeline_) pipeline_->look_ahead(walk.index());
        if (map_ && handle_in_map(*entry) == Step::stop) break;
        if (map_) continue;  // the entry was a section of the open map
        if (passing_over_map_ && pass_over_refused_map(*entry) == Step::stop) break;
        if (passing_over_map_) continue;
        if (handle(*entry, walk.index()) == Step::stop) break;
    }
    // The directory ended inside a map.
    if (map_) {
        map_->finish();
        map_.reset();
    }
    return found_;
}

// A map entry becomes a section of the open map; any other entry ends the
// map, and then the walk too unless a batch list is being worked through.
EntryWalk::Step EntryWalk::handle_in_map(const WadEntry& entry) {
    if (find_map_section_by_key(entry.name.key())) {
        map_->write_section(archive_, entry, pipeline_, walk_->index());
        return Step::next;
    }
    map_->finish(trailing_map_entries(entry));
    map_.reset();
    return settings_.batch_run ? Step::next : Step::stop;
}

// The sections of a refused map are passed over as an open map's would be
// written; the first other entry ends it the same way.
EntryWalk::Step EntryWalk::pass_over_refused_map(const WadEntry& entry) {
    if (find_map_section_by_key(entry.name.key())) return Step::next;
    passing_over_map_ = false;
    return settings_.batch_run ? Step::next : Step::stop;
}

void EntryWalk::report(const Failure& refusal) {
    print_failure(console_, refusal, false);  // printed also under -q
    refused_ = true;
}

// Every section of the map that begins with this THINGS entry lies inside
// the archive, or the run fails before the text map file is created.
void EntryWalk::check_map_sections(const WadEntry& things) {
    std::optional<WadEntry> section = things;
    for (std::int32_t ahead = 1; section && find_map_section(section->name.text()); ++ahead) {
        if (const auto damage = entry_damage(*section, archive_size_, settings_.wad_file)) throw Failure(*damage);
        section = walk_->peek(ahead);
    }
}

void EntryWalk::begin_map(const WadEntry& things) {
    check_map_sections(things);
    found_ = true;
    try {
        map_.emplace(marker_->name, settings_, console_, outputs_, behind_);
    } catch (const Failure& failure) {
        if (!failure.is_refusal()) throw;
        report(failure);
        passing_over_map_ = true;
        return;
    }
    map_->write_section(archive_, things, pipeline_, walk_->index());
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
        entry = walk_->peek(ahead);
    }
    report(Failure::refusal(format_text("%s is a UDMF map (TEXTMAP ... ENDMAP), which a text map file cannot hold: "
                                        "export its entries by name (%s), or the whole archive with -w.",
                                        marker_->name.c_str(), names.c_str())));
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
        entry = walk_->peek(ahead);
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
        export_entry(entry, entry.name.text(), index);
    }
    return single_find_done() ? Step::stop : Step::next;
}

void EntryWalk::export_entry(const WadEntry& entry, const std::string& name, std::int32_t index) {
    found_ = true;
    // What the output needs is checked before any file of it is created.
    if (const auto damage = entry_damage(entry, archive_size_, settings_.wad_file)) throw Failure(*damage);
    try {
        dispatch_entry(
            EntryExport{archive_, entry, name, settings_, console_, outputs_, palette_file_, pipeline_, index, behind_},
            sections_);
    } catch (const Failure& failure) {
        if (!failure.is_refusal()) throw;
        report(failure);  // the walk goes on with the next entry
    }
}

}  // namespace

void export_entries(InputFile& archive, const WadHeader& header, const ExportSettings& settings,
                    Console& console, RunOutputs& outputs) {
    if (settings.entry_argument.empty()) throw Failure::unless_quiet("You must specify a full/partial WAD entry.");
    const auto pipeline = ExportPipeline::for_run(archive, header, settings);
    // Where images are made on other cores, the files of the pictures and
    // flats are written and closed on one more, while the walk creates the
    // next.
    std::optional<WriteBehind> behind;
    try {
        if (pipeline && ExportPipeline::leaves_a_core_for_writing(settings)) behind.emplace(console);
    } catch (const std::system_error&) {
        // No thread could start: the walk writes them itself.
    }
    EntryWalk walk(archive, header, settings, console, outputs, pipeline.get(), behind ? &*behind : nullptr);
    bool found = false;
    try {
        found = walk.run(header);
    } catch (...) {
        // A file written behind that failed before this failure happened
        // is the run's failure.
        if (behind) behind->settle();
        throw;
    }
    if (behind) behind->settle();
    if (!found)
        throw Failure::unless_quiet(format_text("Can't locate entry %s", shown(settings.entry_argument).c_str()));
    // Each refusal was reported where it happened.
    if (walk.refused()) throw Failure::silent();
}

}  // namespace wad::wadout
