// The importer's command line: which mode runs and which files it names,
// and the usage text shown when the arguments do not fit.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/console.h"

namespace wad::wadput {

enum class ImportMode { replace, append, create, build };

struct ImportSettings {
    ImportMode mode = ImportMode::create;
    std::string batch_path;   // the manifest, for build mode
    std::string source_path;  // replace and append mode only
    std::string new_wad_path;
};

// The settings, or nothing when the arguments break a rule. Paths are taken
// whole, whatever their length.
std::optional<ImportSettings> parse_command_line(const std::vector<std::string>& args);

void print_usage(Console& console);

}  // namespace wad::wadput
