// The PCX, PNG and MAP conversions of a rawgen run, made on other cores ahead
// of the walk. A few files ahead of the walk, a worker reads each PCX or PNG
// file (and its picture header file, which the walk's thread finds in the
// listing) and converts it in memory; the walk's thread reads each map text
// and hands the bytes to a worker (a map text over 256 KB is handed over
// open, and the worker reads it as it converts). The walk then prints,
// creates and writes everything in its own order, taking the conversion when
// its turn comes; a file that could not be read ahead is converted inline, as
// without the pipeline, so every failure is met and reported where it always
// is.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <variant>

#include "common/ordered_pipeline.h"
#include "rawgen/convertible_name.h"
#include "rawgen/image_conversion.h"
#include "rawgen/map_import.h"
#include "rawgen/run_palette.h"
#include "rawgen/read_ahead_budget.h"

namespace wad::rawgen {

class ConversionPipeline {
public:
    // A pipeline for the walk over this listing, or nothing on a single
    // core, or when the directory holds links (a link could lead a later
    // input to a raw entry file the walk writes before it, which must then
    // be read as the walk left it).
    static std::unique_ptr<ConversionPipeline> for_run(const DirectoryListing& listing);

    ConversionPipeline(const DirectoryListing& listing, unsigned workers);

    // The walk has reached the listing's entry of this index: conversions
    // before it are dropped and files after it are read ahead while there is
    // room.
    void look_ahead(std::size_t walk_index);

    // True when the file at this index was planned ahead.
    bool prepared(std::size_t index) const { return !planned_.empty() && planned_.front().index == index; }
    // Its conversion, once the worker is done (only after prepared(), for a
    // PCX or PNG file and a map text respectively). An image the worker could
    // not read gives nothing: the walk converts it itself.
    std::optional<ImageConversion> take_image();
    PreparedMap take_map();

private:
    // An image the worker did not read (it could not be opened, its picture
    // header file did not scan, it is too large, or the budget was spent).
    struct NotReadAhead {};
    struct Conversion {
        std::variant<NotReadAhead, ImageConversion, PreparedMap> made;
        ReadAheadBudget::Share held;  // the bytes of the file it was read from
    };
    using Pipeline = OrderedPipeline<Conversion>;
    enum class Plan { skipped, submitted, no_room };
    struct Planned {
        std::size_t index;
        Pipeline::Ticket ticket;
        std::optional<ReadAheadBudget::Share> held;  // a map text read whole here
        bool streamed;  // a map text the worker reads itself
    };

    void drop_front();
    Conversion take();

    Plan plan(std::size_t index);
    Plan plan_file(std::size_t index, ConvertibleName name);
    Plan stream_map(std::size_t index, ConvertibleName name, InputFile input);
    static Conversion read_and_convert_image(InputKind kind, const std::string& path,
                                             const std::optional<std::string>& header, RunPalette& palette,
                                             ReadAheadBudget& budget);

    const DirectoryListing& listing_;
    RunPalette palette_;              // read once: the run writes only raw entry files
    bool palette_read_ = false;       // images are prepared only with the palette read
    std::size_t next_index_ = 0;      // the next listing entry to plan
    std::deque<Planned> planned_;
    ReadAheadBudget budget_;          // for the files read for the planned conversions
    bool streaming_ = false;          // a streamed map text is planned
    bool worker_has_previous_map_ = false;  // the last convertible file planned was a map text given to the worker
    // How the walk waits for a conversion a worker is running. With one
    // worker the PNG files and map texts are converted more slowly than the
    // walk writes them, so the walk runs the next conversion no worker has
    // begun; with more, it sleeps.
    const Pipeline::Waiting waiting_;
    Pipeline workers_;  // last: its threads stop before the rest goes
};

}  // namespace wad::rawgen
