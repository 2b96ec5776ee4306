// The map export run: one text map file per map, a section per map entry in
// directory order, ended by the "[END]" line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/files.h"
#include "common/wad_records.h"
#include "wadout/export_settings.h"
#include "wadout/run_outputs.h"

namespace wad::wadout {

class MapExport {
public:
    // Creates the text map file named after the map's marker ('/' becomes
    // '!'); fails with "Unable to create file %s." (silent under -q), fails
    // when that file is an input of the run, and refuses the map
    // (Failure::refusal) when another map wrote it in this run.
    MapExport(const std::string& marker_name, const ExportSettings& settings, Console& console,
              RunOutputs& outputs);

    // Writes the text of a piece of a map entry's section (the pieces of
    // one section come in order); after its last piece reports the entry.
    // The walk has checked that every section lies inside the archive; if
    // the archive ended inside one all the same (it shrank meanwhile), the
    // whole records that were there are written, the file is closed without
    // "[END]" and the run fails naming the entry.
    void write_piece(const WadEntry& entry, const std::string& text, bool last, bool cut_short);

    // Writes "[END]", closes the file and reports it, naming on a line of
    // its own the entries after the map that the text map does not hold.
    void finish(const std::vector<std::string>& left_out = {});

private:
    OutputFile file_;
    const ExportSettings& settings_;
    Console& console_;
};

// The text map file's name for a map marker.
std::string map_file_name(const std::string& marker_name);

}  // namespace wad::wadout
