// New mode writes the placeholder "PWAD", 0, 0 and stores every batch line.
#include "wadput/new_mode.h"

#include "wadput/raw_file_open.h"
#include "wadput/store_entry.h"

namespace wad::wadput {

void build_new(const BatchTable& table, NewWad& wad, Console& console) {
    WadHeader placeholder;
    placeholder.identification = {'P', 'W', 'A', 'D'};
    wad.write_placeholder(placeholder);
    EntryStore store(wad, console);
    store_lines(table, wad.written_files(), store);
}

}  // namespace wad::wadput
