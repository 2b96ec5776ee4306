// One text map file: created when a selected map begins, a section appended
// per map entry, closed with "[END]".
#include "wadout/map_export.h"

#include <algorithm>

#include "common/failure.h"
#include "common/shown_text.h"
#include "wadout/entry_export.h"
#include "wadout/map_records.h"

namespace wad::wadout {

namespace {

OutputFile create_map_file(const std::string& file_name, const std::string& marker_name, RunOutputs& outputs) {
    if (const auto other = outputs.claim(file_name, marker_name))
        throw Failure::refusal(format_text("Map %s not written: %s already holds map %s from this run.",
                                           shown(marker_name).c_str(), shown(file_name).c_str(), shown(*other).c_str()));
    return outputs.create(file_name, "Unable to create file %s.");
}

}  // namespace

std::string map_file_name(const std::string& marker_name) {
    // The characters a file name cannot hold become '!' as in entry names
    // ('/' would leave the current directory).
    return output_base_name(marker_name, std::string()).base + ".MAP";
}

MapExport::MapExport(const std::string& marker_name, const ExportSettings& settings, Console& console,
                     RunOutputs& outputs)
    : file_(create_map_file(map_file_name(marker_name), marker_name, outputs)), settings_(settings), console_(console) {}

void MapExport::write_piece(const WadEntry& entry, const std::string& text, bool last, bool cut_short) {
    file_.write_text(text);
    const std::string name = entry.name.text();
    if (cut_short) {
        file_.close();
        throw Failure(past_end_message(name, settings_));
    }
    // Printed also under -q.
    if (last) console_.print("Wrote %s (%ld bytes)\n", name.c_str(), static_cast<long>(entry.size));
}

void MapExport::finish(const std::vector<std::string>& left_out) {
    file_.write_text("[END]\r\n");
    file_.close();
    console_.print("Generated map file %s.\n", shown(file_.path()).c_str());
    if (left_out.empty()) return;
    std::string names;
    for (const auto& name : left_out) names += (names.empty() ? "" : ", ") + shown(name);
    console_.print("Not taken into %s: %s (export them by name)\n", shown(file_.path()).c_str(), names.c_str());
}

}  // namespace wad::wadout
