// Follows the directory ahead of the export walk and has the entries it will
// likely convert to images or map sections converted on a worker.
#include "wadout/export_pipeline.h"

#include <algorithm>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "common/banded_image.h"
#include "common/map_format.h"
#include "common/wad_directory.h"
#include "wadout/archive_palette.h"
#include "wadout/image_file.h"
#include "wadout/map_records.h"

namespace wad::wadout {

namespace {

// The thread that makes the files waits for the workers only where they
// convert more slowly than it writes: in the map texts, and in every PNG
// image (deflate). Two workers share the map sections; PNG images take a
// third. More only add memory (each thread its own heap).
constexpr unsigned kMaxWorkers = 2;
constexpr unsigned kMaxPngWorkers = 3;
// Jobs held at once. Each holds at most an entry of kMaxPreparedEntry bytes,
// a picture of 320 x 200 and its image file, so all of them stay within a
// few megabytes.
constexpr std::size_t kHeldJobs = 12;
constexpr std::size_t kMaxPreparedEntry = 128 * 1024;
// Map sections make about four bytes of text of each byte: the bytes of the
// sections held at once are kept to this, so their texts stay near a
// megabyte. A larger section is handed over a piece at a time.
constexpr std::size_t kMaxPlannedMapBytes = 256 * 1024;
// How far ahead of the walk the directory is followed.
constexpr std::int32_t kReach = 256;
constexpr std::size_t kRecordsPerBlock = 4096;
// Jobs are dropped again every so many walk steps even when the walk passed
// none, for one that was running at the last drop and has finished since.
constexpr int kStepsBetweenDrops = 16;

std::size_t map_piece_size(const MapSectionFormat& section, std::int32_t entry_size) {
    return map_section_piece_size(section, entry_size, kMaxPreparedEntry);
}

bool begins_with(const std::string& name, const char* two) { return name.compare(0, 2, two) == 0; }

std::optional<Palette> palette_for_pipeline() {
    auto file = InputFile::open(kPaletteFileName);
    if (!file) return std::nullopt;
    Palette palette{};
    if (file->read(palette.data(), palette.size()) < palette.size()) return std::nullopt;
    return palette;
}

}  // namespace

std::unique_ptr<ExportPipeline> ExportPipeline::for_run(InputFile& archive, const WadHeader& header,
                                                        const ExportSettings& settings) {
    if (!settings.convert || !(settings.match || settings.batch_run)) return nullptr;
    const unsigned workers = pipeline_workers(settings.png ? kMaxPngWorkers : kMaxWorkers);
    if (workers == 0) return nullptr;
    // The palette the walk will take: wadout.pal's, else the archive's PLAYPAL.
    auto palette = palette_for_pipeline();
    if (!palette) palette = archive_palette(archive, header);
    if (!palette) return nullptr;
    return std::make_unique<ExportPipeline>(archive, header, settings, *palette, workers);
}

bool ExportPipeline::leaves_a_core_for_writing(const ExportSettings& settings) {
    return !settings.png || pipeline_workers(kMaxPngWorkers + 1) > kMaxPngWorkers;
}

ExportPipeline::ExportPipeline(InputFile& archive, const WadHeader& header, const ExportSettings& settings,
                               const Palette& palette, unsigned workers)
    : archive_(archive),
      header_(header),
      settings_(settings),
      palette_(palette),
      archive_size_(archive.size()),
      selection_(settings),
      waiting_(workers == 1 ? Pipeline::Waiting::help : Pipeline::Waiting::sleep),
      workers_(workers, kHeldJobs) {}

void ExportPipeline::look_ahead(std::int32_t walk_index) {
    while (!planned_.empty() && planned_.front().index < walk_index) {
        drop_front();
        job_left_ = true;
    }
    // The walk passed a section it did not take (its map was refused).
    if (open_section_ && open_section_->index < walk_index) open_section_.reset();
    const auto drop_before = planned_.empty() ? next_ticket_ : planned_.front().ticket;
    if (drop_before != dropped_before_ || ++steps_since_drop_ >= kStepsBetweenDrops) {
        workers_.discard_before(drop_before);
        dropped_before_ = drop_before;
        steps_since_drop_ = 0;
        job_left_ = true;  // a finished job may have gone with the drop
    }
    bool submitted = false;
    if (next_index_ <= walk_index) {
        // The walk caught up (or began): plan from the record after it, with
        // the sections followed up to there.
        while (next_index_ <= walk_index && !directory_ended_) {
            next_index_ = pass_over(next_index_, walk_index + 1);
            if (next_index_ > walk_index) break;
            const auto entry = record(next_index_);
            if (!entry) break;
            const std::uint64_t key = entry->name.key();
            const MapSectionFormat* map_section = find_map_section_by_key(key);
            follow(*entry, key, map_section);
            // The walk's own record, when it is a map section of more than
            // one piece: the workers make the pieces after the first while
            // the walk writes the one before.
            if (next_index_ == walk_index && in_map_ && map_section &&
                static_cast<std::size_t>(std::max(entry->size, 0)) > map_piece_size(*map_section, entry->size))
                submitted = plan_map_section(*entry, *map_section, next_index_) == Plan::submitted;
            ++next_index_;
        }
    }
    // Topped up in batches, half the room or half the reach at a time, so the
    // workers are woken once per batch; the job the walk needs next is
    // always there.
    if (job_left_ || next_index_ <= walk_index + kReach / 2) {
        job_left_ = false;
        if (workers_.held() <= workers_.capacity() / 2) submitted = top_up(walk_index) || submitted;
    }
    if (submitted) workers_.wake();
}

// Plans the open section's pieces, then the records after it up to the
// reach, while there is room; true when any job was handed over.
bool ExportPipeline::top_up(std::int32_t walk_index) {
    bool submitted = false;
    if (open_section_) submitted = plan_section_pieces();
    while (!open_section_ && !directory_ended_ && next_index_ <= walk_index + kReach) {
        next_index_ = pass_over(next_index_, walk_index + kReach + 1);
        if (next_index_ > walk_index + kReach) break;
        const auto entry = record(next_index_);
        if (!entry) break;
        const Plan planned = plan(*entry, next_index_);
        if (planned == Plan::no_room) break;
        submitted = submitted || planned == Plan::submitted;
        ++next_index_;
    }
    return submitted;
}

std::optional<PreparedOutput> ExportPipeline::take(std::int32_t index, PreparedKind kind) {
    while (!planned_.empty() && planned_.front().index < index) drop_front();
    if (planned_.empty() || planned_.front().index != index || planned_.front().kind != kind) return std::nullopt;
    const auto ticket = planned_.front().ticket;
    drop_front();
    job_left_ = true;
    // The room a map section's piece leaves goes to the next pieces of its
    // section and then to the sections after it, converted while the walk
    // writes this one: planned only at the walk's next step, the next
    // section would be reached before any of it was made.
    if (kind == PreparedKind::map_section && top_up(index)) workers_.wake();
    PreparedOutput prepared = workers_.take(ticket, waiting_);
    if (!prepared.made) return std::nullopt;
    return prepared;
}

void ExportPipeline::drop_front() {
    planned_map_bytes_ -= planned_.front().map_bytes;
    planned_.pop_front();
}

// The bytes of the directory record of this index, read in blocks with
// positioned reads; nothing where the walk's directory would end too (the
// count reached, the file's end). A NUL name is left to the caller.
const std::uint8_t* ExportPipeline::record_bytes(std::int32_t index) {
    if (index >= header_.entry_count || header_.directory_position < 0) {
        directory_ended_ = true;
        return nullptr;
    }
    const auto in_block = static_cast<std::size_t>(index - records_first_);
    if (index < records_first_ || (in_block + 1) * WadEntry::kSize > records_.size()) {
        const std::size_t count =
            std::min<std::size_t>(kRecordsPerBlock, static_cast<std::size_t>(header_.entry_count - index));
        records_.resize(count * WadEntry::kSize);
        const std::int64_t at = header_.directory_position + static_cast<std::int64_t>(index) * WadEntry::kSize;
        const long got = archive_.read_at(records_.data(), records_.size(), at);
        records_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        records_first_ = index;
        if (records_.size() < WadEntry::kSize) {
            directory_ended_ = true;
            return nullptr;
        }
    }
    return records_.data() + static_cast<std::size_t>(index - records_first_) * WadEntry::kSize;
}

// The directory record of this index; nothing where the walk's directory
// would end (a NUL name included).
std::optional<WadEntry> ExportPipeline::record(std::int32_t index) {
    const std::uint8_t* bytes = record_bytes(index);
    if (!bytes) return std::nullopt;
    const WadEntry entry = WadEntry::decode(bytes);
    if (entry.name.empty()) {
        directory_ended_ = true;
        return std::nullopt;
    }
    return entry;
}

// The first index from this one on, up to the end given, of a record that
// following or planning may act on: outside a selected map the records the
// selection passes over change nothing and are not read beyond their names.
std::int32_t ExportPipeline::pass_over(std::int32_t index, std::int32_t end) {
    if (in_map_ || after_map_marker_) return index;
    while (index < end) {
        const std::uint8_t* record = record_bytes(index);
        if (!record) return index;
        const auto in_block = static_cast<std::int32_t>((records_.data() + records_.size() - record) / WadEntry::kSize);
        const auto count = static_cast<std::size_t>(std::min(end, index + in_block) - index);
        const EntrySelection& selection = selection_;
        const std::size_t passed = records_passed_over(
            record, count, [&selection](std::uint64_t name_key) { return selection.passed_over(name_key); });
        index += static_cast<std::int32_t>(passed);
        if (passed < count) return index;
    }
    return index;
}

// Follows the record as the walk does: the marked sections, and the
// sections of a selected map (its marker, THINGS right after it, the map
// entries that follow). The map section is the record's, if it names one.
// True for a section marker. Following one record twice changes nothing.
bool ExportPipeline::follow(const WadEntry& entry, std::uint64_t name_key, const MapSectionFormat* map_section) {
    static constexpr std::uint64_t kThings = EntryName::key_of("THINGS");
    in_map_ = map_section && (in_map_ || (after_map_marker_ && name_key == kThings));
    after_map_marker_ = entry.size == 0 && selection_.selected_as_map(name_key);
    return switch_section(sections_, name_key);
}

// Chooses as the dispatch does; entries it would first test as sounds or
// music, map sections and entries too large for the pipeline are left to
// the walk.
ExportPipeline::Plan ExportPipeline::plan(const WadEntry& entry, std::int32_t index) {
    const std::uint64_t key = entry.name.key();
    const MapSectionFormat* map_section = find_map_section_by_key(key);
    if (follow(entry, key, map_section)) return Plan::skipped;
    if (in_map_) return plan_map_section(entry, *map_section, index);
    if (entry.size <= 0 || map_section || !selection_.selected(key, sections_)) return Plan::skipped;
    const std::string name = entry.name.text();
    if (entry.position < 0 || static_cast<std::int64_t>(entry.position) + entry.size > archive_size_)
        return Plan::skipped;
    const PreparedKind kind = sections_.flat ? PreparedKind::flat : PreparedKind::picture;
    if (kind == PreparedKind::picture && !sections_.patch && !sections_.sprite &&
        (begins_with(name, "DS") || begins_with(name, "D_")))
        return Plan::skipped;
    const std::size_t size = kind == PreparedKind::flat ? kFlatSize : static_cast<std::size_t>(entry.size);
    if (size < kPictureHeaderSize || size > kMaxPreparedEntry) return Plan::skipped;
    // Only this thread submits, so the room seen here is still there below.
    if (workers_.held() >= workers_.capacity()) return Plan::no_room;
    submit(entry.position, size, kind, index);
    return Plan::submitted;
}

// A section larger than kMaxPreparedEntry goes to the workers in pieces of
// whole lines, each a job of its own, as many at a time as the jobs and the
// section bytes held leave room for; the rest follow as the walk takes them.
ExportPipeline::Plan ExportPipeline::plan_map_section(const WadEntry& entry, const MapSectionFormat& section,
                                                      std::int32_t index) {
    if (entry.size <= 0) return Plan::skipped;
    if (entry.position < 0 || static_cast<std::int64_t>(entry.position) + entry.size > archive_size_)
        return Plan::skipped;
    const std::size_t piece = map_piece_size(section, entry.size);
    const std::size_t first = std::min(piece, static_cast<std::size_t>(entry.size));
    if (workers_.held() >= workers_.capacity() || planned_map_bytes_ + first > kMaxPlannedMapBytes)
        return Plan::no_room;
    open_section_ = OpenSection{index, &section, entry.position, entry.size, piece, 0};
    // The first piece has room, so it is handed over.
    return plan_section_pieces() ? Plan::submitted : Plan::skipped;
}

// Hands over the open section's next pieces while there is room; true when
// any was.
bool ExportPipeline::plan_section_pieces() {
    OpenSection& open = *open_section_;
    const auto size = static_cast<std::size_t>(open.size);
    bool submitted = false;
    while (open.next_at < size) {
        const std::size_t count = std::min(open.piece, size - open.next_at);
        if (workers_.held() >= workers_.capacity() || planned_map_bytes_ + count > kMaxPlannedMapBytes)
            return submitted;
        const bool first = open.next_at == 0;
        const std::int64_t at = open.position + static_cast<std::int64_t>(open.next_at);
        open.next_at += count;
        const auto end = static_cast<std::int32_t>(open.next_at);
        // The worker reads the piece itself. One it cannot read whole is
        // not made, and the walk writes the section from there.
        const InputFile* archive = &archive_;
        const auto ticket = workers_.submit([archive, at, count, format = open.format, size = open.size, first, end] {
            PreparedOutput prepared;
            prepared.kind = PreparedKind::map_section;
            const auto piece = std::make_unique_for_overwrite<std::uint8_t[]>(count);
            if (archive->read_at_concurrently(piece.get(), count, at) != static_cast<long>(count)) {
                prepared.made = false;
                return prepared;
            }
            prepared.map_text =
                map_section_text(*format, size, std::span<const std::uint8_t>(piece.get(), count), first);
            prepared.section_end = end;
            return prepared;
        });
        // Only this thread submits, and the room was there.
        if (!ticket) throw std::logic_error("pipeline room for a section's piece");
        next_ticket_ = *ticket + 1;
        planned_.push_back(Planned{open.index, PreparedKind::map_section, *ticket, count});
        planned_map_bytes_ += count;
        submitted = true;
    }
    open_section_.reset();
    return submitted;
}

void ExportPipeline::submit(std::int32_t position, std::size_t size, PreparedKind kind, std::int32_t index) {
    const InputFile* archive = &archive_;
    const ExportSettings* settings = &settings_;
    const Palette* palette = &palette_;
    const auto ticket = workers_.submit([archive, position, size, kind, settings, palette] {
        PreparedOutput prepared;
        prepared.kind = kind;
        const auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        if (archive->read_at_concurrently(bytes.get(), size, position) != static_cast<long>(size) ||
            (kind == PreparedKind::picture && !picture_size_accepted(picture_size(bytes.get())))) {
            prepared.made = false;
            return prepared;
        }
        prepared.palette = *palette;
        BandedImage image;
        std::optional<PictureOffsets> offsets;
        if (kind == PreparedKind::flat) {
            decode_flat(bytes.get(), image);
            prepared.decode = PictureDecode::decoded;
        } else {
            prepared.decode =
                decode_picture(std::span<const std::uint8_t>(bytes.get(), size), prepared.offsets, image);
            if (prepared.decode != PictureDecode::decoded) return prepared;
            offsets = prepared.offsets;
        }
        prepared.width = static_cast<std::int16_t>(image.width());
        prepared.height = static_cast<std::int16_t>(image.height());
        prepared.image_file = encode_image_file(*settings, image, *palette, offsets);
        return prepared;
    });
    if (!ticket) return;
    next_ticket_ = *ticket + 1;
    planned_.push_back(Planned{index, kind, *ticket, 0});
}

}  // namespace wad::wadout
