// Argument rules of wadput, checked in a fixed order: a leading "-" switch,
// at least three arguments, the mode from the switch's second character
// (any case, the rest ignored), and exactly four arguments for -r and -a.
#include "wadput/command_line.h"

#include "common/ascii_case.h"

namespace wad::wadput {

namespace {

std::optional<ImportMode> mode_from_switch(const std::string& option) {
    if (option.size() < 2) return std::nullopt;
    switch (ascii_lower(option[1])) {
        case 'r': return ImportMode::replace;
        case 'a': return ImportMode::append;
        case 'n': return ImportMode::create;
        case 'b': return ImportMode::build;
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<ImportSettings> parse_command_line(const std::vector<std::string>& args) {
    if (args.empty() || args[0].empty() || args[0][0] != '-') return std::nullopt;
    if (args.size() < 3) return std::nullopt;
    const auto mode = mode_from_switch(args[0]);
    if (!mode) return std::nullopt;

    ImportSettings settings;
    settings.mode = *mode;
    settings.batch_path = args[1];
    if (*mode == ImportMode::create) {
        // New mode takes its WAD from the third argument; later ones are ignored.
        settings.new_wad_path = args[2];
        return settings;
    }
    if (*mode == ImportMode::build) {
        // A manifest and the new WAD, nothing else.
        if (args.size() != 3) return std::nullopt;
        settings.new_wad_path = args[2];
        return settings;
    }
    if (args.size() != 4) return std::nullopt;
    settings.source_path = args[2];
    settings.new_wad_path = args[3];
    return settings;
}

void print_usage(Console& console) {
    console.print("WADPUT - DOOM WAD resource import utility 1.1\n");
    console.print("\n");
    console.print("Usage: WADPUT -r <Batch File> <WAD File> <New WAD File>\n");
    console.print("       WADPUT -a <Batch File> <WAD File> <New WAD File>\n");
    console.print("       WADPUT -n <Batch File> <New WAD File>\n");
    console.print("       WADPUT -b <Manifest> <New WAD File>\n");
    console.print("\n");
    console.print("         Please see WADPUT.DOC for more information.\n");
    console.print("\n");
}

}  // namespace wad::wadput
