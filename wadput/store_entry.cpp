// Store entry for plain and map raw entry files. A map's table is checked
// against the file's size before anything is written, so no section is
// padded with bytes the file does not hold.
#include "wadput/store_entry.h"

#include <algorithm>

#include "common/shown_text.h"
#include "common/failure.h"
#include "common/map_format.h"

namespace wad::wadput {

namespace {

void report_start(Console& console, const std::string& entry_name, const std::string& path) {
    console.print("Storing entry %s from %s...", shown(entry_name).c_str(), shown(path).c_str());
}

// Adds the entry's record and ends its line.
void report_done(NewWad& wad, Console& console, const std::string& entry_name, std::int64_t position,
                 std::int64_t count) {
    console.print("Wrote %ld bytes\n", static_cast<long>(count));
    WadEntry record;
    record.name = EntryName::from_text(entry_name);
    record.position = static_cast<std::int32_t>(position);
    record.size = static_cast<std::int32_t>(count);
    wad.add_record(record);
}

void store_plain(NewWad& wad, InputFile& file, const std::string& entry_name, Console& console) {
    const std::int64_t position = wad.data_end();
    report_start(console, entry_name, file.path());
    const std::int64_t count = wad.append_rest(file);
    report_done(wad, console, entry_name, position, count);
}

void store_map(NewWad& wad, InputFile& file, Console& console) {
    const std::string& path = file.path();
    // The marker is named by the path up to its first '.', the FILE field.
    const std::string marker_name = path.substr(0, path.find('.'));
    // An empty name would end the directory for every reader at the marker.
    if (marker_name.empty())
        throw Failure(format_text("Map file %s has no name before its first '.'", path.c_str()));

    const auto table = MapSectionTable::read(file);
    if (!table)
        throw Failure(format_text("Map file %s is shorter than its %zu-byte section table", path.c_str(),
                                  MapSectionTable::kSize));
    if (const auto slot = table->first_slot_past(file.size())) {
        const std::string name(kMapSectionFormats[*slot].name);
        throw Failure(format_text("Map file %s: %s runs past the end of the file", path.c_str(), name.c_str()));
    }
    // A table of nothing but empty sections is no map (the table of a file
    // cut short before it was written is all zeros).
    if (std::all_of(table->lengths.begin(), table->lengths.end(), [](std::uint32_t length) { return length == 0; }))
        throw Failure(format_text("Map file %s: its section table holds no section with data", path.c_str()));

    WadEntry marker;
    marker.name = EntryName::from_text(marker_name);
    wad.add_record(marker);

    for (std::size_t k = 0; k < kMapSlots; ++k) {
        // Engines find a map's entries by their place after the marker, so
        // all ten are stored, a length of 0 as an empty entry.
        const std::uint32_t length = table->lengths[k];
        const std::string name(kMapSectionFormats[k].name);
        WadEntry record;
        record.name = EntryName::from_text(name);
        record.position = wad.data_end();
        record.size = static_cast<std::int32_t>(length);
        console.print("Storing %s (%ld bytes)\n", name.c_str(), static_cast<long>(length));
        file.seek(table->positions[k]);
        if (wad.append_data(file, length) != length)
            throw Failure(format_text("Map file %s: %s could not be read whole", path.c_str(), name.c_str()));
        wad.add_record(record);
    }
}

// The entry stored at once from its file (nothing: the file could not be
// opened).
void store_file(NewWad& wad, const std::string& path, std::optional<InputFile> file,
                const std::string& entry_name, Console& console) {
    // Read while it grows, it would never end; the new WAD has its name
    // only once it is complete, so the name itself is refused too.
    if (wad.is_named(path) || (file && wad.is(*file)))
        throw Failure(format_text("Will not read %s: it is the new WAD file %s being written", path.c_str(),
                                  wad.path().c_str()));
    if (!file) throw Failure(format_text("Can't find file %s%s", path.c_str(), cause_in_brackets(path).c_str()));
    if (!entry_name.empty() && entry_name[0] == '*')
        store_map(wad, *file, console);
    else
        store_plain(wad, *file, entry_name, console);
}

}  // namespace

void EntryStore::store(const std::string& path, std::optional<InputFile> opened, const std::string& entry_name) {
    if (!entry_name.empty() && entry_name[0] == '*') {
        // A map is stored at once: after what waits, its file opened on its
        // turn unless it was opened ahead.
        flush();
        if (!opened) opened = InputFile::open(path);
        store_file(wad_, path, std::move(opened), entry_name, console_);
        return;
    }
    // Its turn has come: a file not opened ahead is opened here. A small one (its first block holds it all) waits with the others;
    // the new WAD itself is never read, but refused below.
    if (!opened) opened = InputFile::open_to_take_whole(path);
    if (opened && !wad_.is(*opened)) {
        opened->read_first_block();  // done already for a file read ahead
        if (const auto contents = opened->contents()) {
            const auto size = static_cast<std::int64_t>(contents->size());
            if (waiting_.size() >= kMaxWaiting || waiting_bytes_ + size > kMaxWaitingBytes) flush();
            // Data past the 2 GB limit are refused where the entry is stored.
            if (waiting_bytes_ + size <= wad_.room()) {
                waiting_.push_back(Waiting{std::move(*opened), entry_name});
                waiting_bytes_ += size;
                return;
            }
        }
    }
    flush();
    store_file(wad_, path, std::move(opened), entry_name, console_);
}

void EntryStore::flush() {
    if (waiting_.empty()) return;
    std::vector<BytePiece> pieces;
    pieces.reserve(waiting_.size());
    for (const Waiting& entry : waiting_) {
        const auto contents = *entry.file.contents();
        if (!contents.empty()) pieces.push_back(BytePiece{contents.data(), contents.size()});
    }
    GatheredWrite write(wad_, std::move(pieces));
    for (const Waiting& entry : waiting_) {
        const auto count = static_cast<std::int64_t>(entry.file.contents()->size());
        const std::int64_t position = write.next_position();
        report_start(console_, entry.entry_name, entry.file.path());
        write.write_next(count);
        report_done(wad_, console_, entry.entry_name, position, count);
    }
    waiting_.clear();
    waiting_bytes_ = 0;
}

}  // namespace wad::wadput
