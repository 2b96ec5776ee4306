// Reads the PCX files, picture header files and map texts a few files ahead
// of the walk and converts them on a worker; hands the results back in the
// walk's order.
#include "rawgen/conversion_pipeline.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "common/failure.h"
#include "common/files.h"
#include "rawgen/picture_header_file.h"

namespace wad::rawgen {

namespace {

// One worker keeps well ahead of the thread that makes the files, whose
// system calls take most of the time; more only add memory and contention
// (measured on 15 cores and on 2).
constexpr unsigned kMaxWorkers = 1;
// Conversions held at once, and the bytes of the files read for them (a
// larger file is converted by the walk itself): with their raw entry data
// a few megabytes in all.
constexpr std::size_t kHeldJobs = 8;
constexpr std::int64_t kMaxPreparedFile = 1024 * 1024;
constexpr std::size_t kMaxPlannedBytes = 1024 * 1024;
// A map text over kMaxWholeMapText, up to kMaxStreamedMapText, is read by
// the worker as it converts it, one at a time (so its text is never held
// whole), and kept while its raw entry data stays within kMaxStreamedMapData;
// past that the walk converts it again. Text maps hold about three bytes of
// text per byte of data, so a larger text is left to the walk from the start.
constexpr std::int64_t kMaxWholeMapText = 256 * 1024;
constexpr std::size_t kMaxStreamedMapData = 1024 * 1024;
constexpr std::int64_t kMaxStreamedMapText = 3 * 1024 * 1024;
// How far ahead of the walk the listing is followed.
constexpr std::size_t kReach = 256;

}  // namespace

std::unique_ptr<ConversionPipeline> ConversionPipeline::for_run(const DirectoryListing& listing) {
    if (listing.any_may_be_link()) return nullptr;
    const unsigned workers = pipeline_workers(kMaxWorkers);
    if (workers == 0) return nullptr;
    return std::make_unique<ConversionPipeline>(listing, workers);
}

ConversionPipeline::ConversionPipeline(const DirectoryListing& listing, unsigned workers)
    : listing_(listing), workers_(workers, kHeldJobs) {
    Palette palette;
    palette_read_ = palette_.read(palette) == PaletteRead::Read;
}

void ConversionPipeline::look_ahead(std::size_t walk_index) {
    while (!planned_.empty() && planned_.front().index < walk_index) drop_front();
    workers_.discard_before(planned_.empty() ? workers_.next_ticket() : planned_.front().ticket);
    next_index_ = std::max(next_index_, walk_index + 1);
    // Topped up half the room at a time, so the workers are woken once per batch.
    if (workers_.held() > workers_.capacity() / 2) return;
    bool submitted = false;
    while (next_index_ < listing_.size() && next_index_ <= walk_index + kReach) {
        const Plan planned = plan(next_index_);
        if (planned == Plan::no_room) break;
        submitted = submitted || planned == Plan::submitted;
        ++next_index_;
    }
    if (submitted) workers_.wake();
}

void ConversionPipeline::drop_front() {
    planned_bytes_ -= planned_.front().bytes;
    if (planned_.front().streamed) streaming_ = false;
    planned_.pop_front();
}

ConversionPipeline::Conversion ConversionPipeline::take() {
    const auto ticket = planned_.front().ticket;
    drop_front();
    return workers_.take(ticket);
}

PcxConversion ConversionPipeline::take_pcx() { return std::get<PcxConversion>(take()); }
PreparedMap ConversionPipeline::take_map() { return std::get<PreparedMap>(take()); }

// Reads a PCX file and its picture header file, or a map text, as the
// converter would; any trouble (a header line that does not scan, a file
// that cannot be opened, one too large) leaves the file to the walk, which
// meets it in order.
ConversionPipeline::Plan ConversionPipeline::plan(std::size_t index) {
    const DirectoryListing::Entry entry = listing_[index];
    if (entry.is_directory) return Plan::skipped;
    auto name = convertible_name(entry.name);
    if (!name) return Plan::skipped;
    // Of map texts that follow one another, every other one is left to the
    // walk, which converts it while the worker converts the next: otherwise
    // the walk would reach each one while the worker is still at it.
    const bool map = name->kind == InputKind::Map;
    if (map && worker_has_previous_map_) {
        worker_has_previous_map_ = false;
        return Plan::skipped;
    }
    const Plan planned = plan_file(index, std::move(*name));
    if (planned != Plan::no_room) worker_has_previous_map_ = map && planned == Plan::submitted;
    return planned;
}

ConversionPipeline::Plan ConversionPipeline::plan_file(std::size_t index, ConvertibleName name) {
    if (name.kind != InputKind::Pcx && name.kind != InputKind::Map) return Plan::skipped;
    // Without the palette file an image may need it: such images are left to
    // the walk, which looks for the file each time as it always does.
    if (name.kind == InputKind::Pcx && !palette_read_) return Plan::skipped;
    // Only this thread submits, so the room seen here is still there below.
    if (workers_.held() >= workers_.capacity()) return Plan::no_room;
    std::optional<PictureOffsets> offsets;
    if (name.kind == InputKind::Pcx) {
        try {
            offsets = read_picture_header(name.base, listing_);
        } catch (const Failure&) {
            return Plan::skipped;
        }
    }
    auto input = InputFile::open(name.found);
    if (!input) return Plan::skipped;
    const std::int64_t size = input->size();
    if (name.kind == InputKind::Map && size > kMaxWholeMapText) {
        if (size > kMaxStreamedMapText) return Plan::skipped;
        return stream_map(index, std::move(name), std::move(*input));
    }
    if (size > kMaxPreparedFile) return Plan::skipped;
    if (planned_bytes_ + static_cast<std::size_t>(std::max<std::int64_t>(size, 0)) > kMaxPlannedBytes)
        return Plan::no_room;
    std::vector<std::uint8_t> bytes = read_pcx_file(*input);  // any file, read whole
    if (static_cast<std::int64_t>(bytes.size()) > kMaxPreparedFile) return Plan::skipped;
    const std::size_t read = bytes.size();
    std::optional<OrderedPipeline<Conversion>::Ticket> ticket;
    if (name.kind == InputKind::Pcx) {
        // Each job has its own copy of the palette read, which reads no file.
        ticket = workers_.submit([bytes = std::move(bytes), offsets, palette = palette_]() mutable -> Conversion {
            return convert_pcx(bytes, offsets, palette);
        });
    } else {
        ticket = workers_.submit([bytes = std::move(bytes), name = std::move(name)]() -> Conversion {
            return prepare_map(name, bytes);
        });
    }
    if (!ticket) return Plan::no_room;
    planned_.push_back(Planned{index, *ticket, read, false});
    planned_bytes_ += read;
    return Plan::submitted;
}

ConversionPipeline::Plan ConversionPipeline::stream_map(std::size_t index, ConvertibleName name, InputFile input) {
    if (streaming_) return Plan::no_room;
    auto text = std::make_shared<InputFile>(std::move(input));
    const auto ticket = workers_.submit([text = std::move(text), name = std::move(name)]() -> Conversion {
        return prepare_map(name, text, kMaxStreamedMapData);
    });
    if (!ticket) return Plan::no_room;
    planned_.push_back(Planned{index, *ticket, 0, true});
    streaming_ = true;
    return Plan::submitted;
}

}  // namespace wad::rawgen
