// Reads the PCX and PNG files, picture header files and map texts a few files ahead
// of the walk and converts them on a worker; hands the results back in the
// walk's order.
#include "rawgen/conversion_pipeline.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "common/failure.h"
#include "common/files.h"
#include "rawgen/pcx_import.h"
#include "rawgen/picture_header_file.h"
#include "rawgen/png_import.h"

namespace wad::rawgen {

namespace {

// The workers read the image files as well as converting them, which leaves
// the thread that makes the files only its own system calls; one worker
// alone then falls behind it (measured on 15 cores and on 3).
constexpr unsigned kMaxWorkers = 2;
// Conversions held at once, and the bytes of the files read for them (a
// larger file is converted by the walk itself): with their raw entry data
// a few megabytes in all.
constexpr std::size_t kHeldJobs = 16;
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

// On the worker: reads the PCX or PNG file and its picture header file as the
// walk would and converts it. Anything that stops the reading leaves the file
// to the walk, which meets it again in order.
ConversionPipeline::Conversion ConversionPipeline::read_and_convert_image(InputKind kind, const std::string& path,
                                                                        const std::optional<std::string>& header,
                                                                        RunPalette& palette, ReadAheadBudget& budget) {
    try {
        std::optional<PictureOffsets> offsets;
        if (header) offsets = read_picture_header_file(*header);
        auto input = InputFile::open(path);
        if (!input) return {};
        const std::int64_t size = input->size();
        if (size < 0 || size > kMaxPreparedFile) return {};
        auto share = budget.take(static_cast<std::size_t>(size));
        if (!share) return {};
        const bool png = kind == InputKind::Png;
        const std::vector<std::uint8_t> bytes = png ? read_png_file(*input) : read_pcx_file(*input);
        // A file that changed size while it was read is left to the walk.
        if (bytes.size() != static_cast<std::size_t>(size)) return {};
        return Conversion{png ? convert_png(bytes, offsets, palette) : convert_pcx(bytes, offsets, palette),
                          std::move(*share)};
    } catch (const Failure&) {
        return {};
    }
}

std::unique_ptr<ConversionPipeline> ConversionPipeline::for_run(const DirectoryListing& listing) {
    if (listing.any_may_be_link()) return nullptr;
    const unsigned workers = pipeline_workers(kMaxWorkers);
    if (workers == 0) return nullptr;
    return std::make_unique<ConversionPipeline>(listing, workers);
}

ConversionPipeline::ConversionPipeline(const DirectoryListing& listing, unsigned workers)
    : listing_(listing),
      budget_(kMaxPlannedBytes),
      waiting_(workers == 1 ? Pipeline::Waiting::help : Pipeline::Waiting::sleep),
      workers_(workers, kHeldJobs) {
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
    if (planned_.front().streamed) streaming_ = false;
    planned_.pop_front();
}

ConversionPipeline::Conversion ConversionPipeline::take() {
    const auto ticket = planned_.front().ticket;
    drop_front();
    return workers_.take(ticket, waiting_);
}

std::optional<ImageConversion> ConversionPipeline::take_image() {
    Conversion conversion = take();
    if (auto* made = std::get_if<ImageConversion>(&conversion.made)) return std::move(*made);
    return std::nullopt;
}

PreparedMap ConversionPipeline::take_map() { return std::get<PreparedMap>(take().made); }

// Plans an image, which the worker reads, or reads a map text as the
// converter would; any trouble (a file that cannot be opened, one too large)
// leaves the file to the walk, which meets it in order.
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
    const bool image = name.kind == InputKind::Pcx || name.kind == InputKind::Png;
    if (!image && name.kind != InputKind::Map) return Plan::skipped;
    // Without the palette file an image may need it: such images are left to
    // the walk, which looks for the file each time as it always does.
    if (image && !palette_read_) return Plan::skipped;
    // Only this thread submits, so the room seen here is still there below.
    if (workers_.held() >= workers_.capacity()) return Plan::no_room;
    if (image) {
        // Each job has its own copy of the palette read, which reads no file.
        const auto ticket = workers_.submit([kind = name.kind, path = name.found,
                                             header = picture_header_name(name.base, listing_), palette = palette_,
                                             &budget = budget_]() mutable -> Conversion {
            return read_and_convert_image(kind, path, header, palette, budget);
        });
        if (!ticket) return Plan::no_room;
        planned_.push_back(Planned{index, *ticket, std::nullopt, false});
        return Plan::submitted;
    }
    auto input = InputFile::open(name.found);
    if (!input) return Plan::skipped;
    const std::int64_t size = input->size();
    if (size > kMaxWholeMapText) {
        if (size > kMaxStreamedMapText) return Plan::skipped;
        return stream_map(index, std::move(name), std::move(*input));
    }
    auto share = budget_.take(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
    if (!share) return Plan::no_room;
    std::vector<std::uint8_t> bytes = read_pcx_file(*input);  // any file, read whole
    if (static_cast<std::int64_t>(bytes.size()) > kMaxPreparedFile) return Plan::skipped;
    const auto ticket = workers_.submit([bytes = std::move(bytes), name = std::move(name)]() -> Conversion {
        return Conversion{prepare_map(name, bytes), {}};
    });
    if (!ticket) return Plan::no_room;
    planned_.push_back(Planned{index, *ticket, std::move(share), false});
    return Plan::submitted;
}

ConversionPipeline::Plan ConversionPipeline::stream_map(std::size_t index, ConvertibleName name, InputFile input) {
    if (streaming_) return Plan::no_room;
    auto text = std::make_shared<InputFile>(std::move(input));
    const auto ticket = workers_.submit([text = std::move(text), name = std::move(name)]() -> Conversion {
        return Conversion{prepare_map(name, text, kMaxStreamedMapData), {}};
    });
    if (!ticket) return Plan::no_room;
    planned_.push_back(Planned{index, *ticket, std::nullopt, true});
    streaming_ = true;
    return Plan::submitted;
}

}  // namespace wad::rawgen
