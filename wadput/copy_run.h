// Copying the source's unchanged entries into the new WAD a run at a time.
// Entries whose data lie close together in the source (archives often pad
// each entry's data to 4 bytes) are read with one positioned read and
// written with one gathered write; a long run of data without gaps is copied
// inside the kernel. The messages stay one pair per entry: its "Copying"
// line, then "Done" once its bytes are in the new WAD.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/console.h"
#include "common/files.h"
#include "common/wad_records.h"
#include "wadput/new_wad.h"

namespace wad::wadput {

class CopyRun {
public:
    CopyRun(InputFile& source, NewWad& wad, Console& console) : source_(source), wad_(wad), console_(console) {}

    // A checked entry (its data inside the source) joins the run when its
    // data follow the run's closely enough; an entry without data joins any
    // run. Otherwise the run is copied first and the entry starts the next.
    void add(const WadEntry& record);

    // Copies and reports every entry of the run, in order.
    void flush();

private:
    bool joins(const WadEntry& record) const;
    // The run's data read whole into memory and written in pieces; false,
    // with nothing printed or written, where that cannot be done.
    bool copy_gathered();
    // A run without gaps, inside the kernel where the files allow it,
    // through the buffers otherwise.
    void copy_in_kernel();
    // Each entry read and written through the buffers, so that a failure
    // is met at the entry it belongs to.
    void copy_through_buffers();

    void report_start(const WadEntry& record);
    // Adds the entry's record with its place in the new WAD and ends its line.
    void report_done(const WadEntry& record, std::int64_t position);

    InputFile& source_;
    NewWad& wad_;
    Console& console_;
    std::vector<WadEntry> entries_;
    bool has_data_ = false;        // an entry of the run has data
    bool gap_free_ = true;         // and each one's data follow the one's before
    std::int64_t data_start_ = 0;  // the run's data in the source, gaps included
    std::int64_t data_end_ = 0;
    std::size_t pieces_ = 0;       // stretches of data without gaps
    std::int64_t data_bytes_ = 0;  // the entries' sizes, gaps left out
    bool in_kernel_ = true;        // until the kernel cannot copy between the files
    std::unique_ptr<std::uint8_t[]> buffer_;  // for gathered runs, made when first needed
};

}  // namespace wad::wadput
