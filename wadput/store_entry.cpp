// Store entry for plain and map raw entry files. A map's table is checked
// against the file's size before anything is written, so no section is
// padded with bytes the file does not hold.
#include "wadput/store_entry.h"

#include "common/failure.h"
#include "common/map_format.h"

namespace wad::wadput {

namespace {

void store_plain(NewWad& wad, InputFile& file, const std::string& entry_name, Console& console) {
    WadEntry record;
    record.name = EntryName::from_text(entry_name);
    record.position = wad.data_end();
    console.print("Storing entry %s from %s...", entry_name.c_str(), file.path().c_str());
    const std::int64_t count = wad.append_rest(file);
    console.print("Wrote %ld bytes\n", static_cast<long>(count));
    record.size = static_cast<std::int32_t>(count);
    wad.add_record(record);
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

}  // namespace

void store_entry(NewWad& wad, const std::string& path, const std::string& entry_name, Console& console) {
    auto file = InputFile::open(path);
    if (!file) throw Failure(format_text("Can't find file %s", path.c_str()));
    // Read while it grows, it would never end.
    if (wad.is(*file))
        throw Failure(format_text("Will not read %s: it is the new WAD file %s being written", path.c_str(),
                                  wad.path().c_str()));
    if (!entry_name.empty() && entry_name[0] == '*')
        store_map(wad, *file, console);
    else
        store_plain(wad, *file, entry_name, console);
}

}  // namespace wad::wadput
