// The images and map texts of an export, made on other cores ahead of the
// walk. The pipeline follows the directory a few entries ahead of the walk
// and hands each entry the walk will likely convert to an image to a worker,
// which reads its data and decodes and encodes it in memory; it reads the
// data of each section of a text map itself and hands that to a worker. All
// reads are positioned reads that leave the archive's position alone. The
// walk then does everything the user sees (messages, checks, files) in its
// own order, taking the prepared image file where one is ready and working
// inline where none is. A guess that proves wrong only costs a worker's time.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/doom_picture.h"
#include "common/files.h"
#include "common/map_format.h"
#include "common/ordered_pipeline.h"
#include "common/palette.h"
#include "common/wad_records.h"
#include "wadout/entry_dispatch.h"
#include "wadout/entry_selection.h"
#include "wadout/export_settings.h"

namespace wad::wadout {

enum class PreparedKind { picture, flat, map_section };

// What a worker made from an entry's bytes: an image, or a map section's text.
struct PreparedOutput {
    PreparedKind kind = PreparedKind::picture;
    PictureDecode decode = PictureDecode::not_a_picture;  // pictures: what the picture test found
    PictureOffsets offsets;
    std::int16_t width = 0;
    std::int16_t height = 0;
    Palette palette{};                   // the palette the file was encoded with
    std::vector<std::uint8_t> image_file;  // the whole image file, when decoded (a flat always is)
    std::string map_text;                  // a map section's lines
    std::int32_t section_end = 0;          // the bytes of the section these lines and those before cover
    // False when the worker read fewer bytes than it needed or found a size
    // no picture has: the walk then does the entry itself.
    bool made = true;
};

class ExportPipeline {
public:
    // A pipeline for the run, or nothing where it would not gain: no -c, a
    // run that ends at its first find, a single core, no palette file.
    static std::unique_ptr<ExportPipeline> for_run(InputFile& archive, const WadHeader& header,
                                                   const ExportSettings& settings);

    ExportPipeline(InputFile& archive, const WadHeader& header, const ExportSettings& settings,
                   const Palette& palette, unsigned workers);

    // Whether the run has a core left for writing files behind the walk:
    // PCX images leave the workers' cores time enough, PNG images (deflate)
    // keep them busy, so those need a core beside every worker and the walk.
    static bool leaves_a_core_for_writing(const ExportSettings& settings);

    // The walk has reached the record of this index: prepared images of
    // records before it are dropped, and entries after it are handed to the
    // workers while there is room.
    void look_ahead(std::int32_t walk_index);

    // The prepared image of the entry at this index, when one of that kind
    // was made for it. A map section may be made in pieces: each call gives
    // the next (and hands the workers more of the section), nothing after
    // the last; a section_end short of the section's size leaves the rest to
    // the walk.
    std::optional<PreparedOutput> take(std::int32_t index, PreparedKind kind);

private:
    using Pipeline = OrderedPipeline<PreparedOutput>;
    struct Planned {
        std::int32_t index;
        PreparedKind kind;
        Pipeline::Ticket ticket;
        std::size_t map_bytes;  // of a map section's piece
    };

    enum class Plan { skipped, submitted, no_room };

    const std::uint8_t* record_bytes(std::int32_t index);
    std::optional<WadEntry> record(std::int32_t index);
    std::int32_t pass_over(std::int32_t index, std::int32_t end);
    void drop_front();
    // Hands the entry to a worker when the walk will likely make an image of it.
    Plan plan(const WadEntry& entry, std::int32_t index);
    void submit(std::int32_t position, std::size_t size, PreparedKind kind, std::int32_t index);
    bool follow(const WadEntry& entry, std::uint64_t name_key, const MapSectionFormat* map_section);
    Plan plan_map_section(const WadEntry& entry, const MapSectionFormat& section, std::int32_t index);
    bool plan_section_pieces();
    bool top_up(std::int32_t walk_index);

    // A map section handed to the workers piece by piece, as room opens:
    // while pieces of it are left, nothing after it is planned; once the
    // last is handed over, the records after it are (top_up).
    struct OpenSection {
        std::int32_t index;
        const MapSectionFormat* format;
        std::int32_t position;
        std::int32_t size;
        std::size_t piece;    // the bytes of a piece, whole lines
        std::size_t next_at;  // the first byte not yet handed over
    };

    InputFile& archive_;
    const WadHeader header_;
    const ExportSettings& settings_;
    const Palette palette_;
    const std::int64_t archive_size_;
    EntrySelection selection_;
    Sections sections_;                   // as they stand before record next_index_
    bool in_map_ = false;                 // record next_index_ - 1 began or continued a selected map
    bool after_map_marker_ = false;       // record next_index_ - 1 was a selected map's marker
    std::int32_t next_index_ = 0;         // the next record to plan
    bool directory_ended_ = false;
    std::vector<std::uint8_t> records_;   // a block of directory records
    std::int32_t records_first_ = 0;      // index of the block's first record
    std::deque<Planned> planned_;
    std::size_t planned_map_bytes_ = 0;   // of the map sections planned
    std::optional<OpenSection> open_section_;
    // What this thread knows of the workers without asking them (each
    // question takes their lock): the ticket of the next job it submits, the
    // ticket before which it last dropped jobs, the walk steps since then,
    // and whether a job may have left since the last top-up (only this
    // thread takes or drops jobs, so only then can room open).
    Pipeline::Ticket next_ticket_ = 0;
    Pipeline::Ticket dropped_before_ = 0;
    int steps_since_drop_ = 0;
    bool job_left_ = true;
    // How the walk waits for a job a worker is running. With one worker the
    // map texts and PNG images are made more slowly than the walk writes
    // them, so the walk runs the next job no worker has begun (each is short:
    // an image, a piece of a section); with more, the walk's writes are the
    // limit, and it sleeps.
    const Pipeline::Waiting waiting_;
    Pipeline workers_;  // last: its threads stop before the rest goes
};

}  // namespace wad::wadout
