// Reads the exporter's arguments into ExportSettings: options up to the first
// positional argument, the entry argument folded and cut at ':', the start
// position; anything else gives the usage text.
#include "wadout/command_line.h"

#include <cstdint>

#include "common/ascii_case.h"
#include "common/failure.h"

namespace wad::wadout {

namespace {

Failure usage_failure() { return Failure(usage_text()); }

// Acts on one option's text (after the '-'); false for an unknown letter.
bool apply_option(const std::string& text, ExportSettings& settings) {
    if (text.empty()) return false;
    switch (ascii_lower(text[0])) {
        case 'c': settings.convert = true; return true;
        case 'l':
            settings.list = true;
            settings.listing_file = text.substr(1);
            return true;
        case 'i': settings.midi = true; return true;
        case 'm': settings.match = true; return true;
        case 'p': settings.png = true; return true;
        case 'q': settings.quiet = true; return true;
        case 't': settings.keep_transparent = true; return true;
        case 'w':
            settings.whole = true;
            settings.tree_directory = text.substr(1);
            // "tree/" names the same directory as "tree" (and "/" stays).
            while (settings.tree_directory.size() > 1 && settings.tree_directory.back() == '/')
                settings.tree_directory.pop_back();
            return true;
        default: return false;
    }
}

// Folds the entry argument to upper case and cuts it at its first ':'; the
// rest becomes the alternate name. A batch run keeps the file name as typed.
void apply_entry_argument(const std::string& typed, ExportSettings& settings) {
    std::string argument = typed;
    std::string as_typed = argument;
    argument = ascii_uppercase(argument);
    const auto colon = argument.find(':');
    if (colon != std::string::npos) {
        settings.alternate_name = argument.substr(colon + 1);
        argument.resize(colon);
        as_typed.resize(colon);
    }
    if (!argument.empty() && argument[0] == '@') {
        settings.batch_run = true;
        settings.batch_file = as_typed.substr(1);
        argument.erase(0, 1);
    }
    settings.entry_argument = argument;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

std::string usage_text() {
    return "WADOUT - DOOM WAD file resource export utility 1.1\n"
           "\n"
           "Usage: WADOUT [-q] [-t] [-l[file]] [-c] [-p] [-i] [-m] <WAD file> [WAD Entry] [Start]\n"
           "       WADOUT -w[dir] [-q] [-t] [-c] [-p] [-i] <WAD file>\n"
           "\n"
           "Where:\n"
           "       -q : quiet (no echo to screen during execution)\n"
           "       -l : list wad entries to file or screen (no space after -l!)\n"
           "       -c : convert resource to WAV,PCX,MUS,MAP formats\n"
           "       -p : with -c, write pictures and flats as PNG instead of PCX\n"
           "       -i : with -c, write MUS music as MIDI files (.MID)\n"
           "       -m : perform batch job by matching all entries to [WAD entry]\n"
           "       -t : do not change transparent color to cyan\n"
           "       -w : write every entry into dir (no space after -w!) with dir/MANIFEST.TXT\n"
           "\n"
           "       <WAD file> is the FULL name of the WAD file.\n"
           "       [WAD entry] is a full/partial name for a WAD entry.\n"
           "                 (precede with @ for batch extract (i.e. @entries.txt))\n"
           "       [Location] is the WAD entry's start position in the WAD file.\n"
           "\n"
           "       Please see WADOUT.DOC for more information.";
}

std::int32_t read_start_position(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && is_blank(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    // A number beyond the 32-bit range is held at its limit; no entry lies
    // there, so it selects nothing, as any other position no entry has.
    std::int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > INT32_MAX) {
            value = static_cast<std::int64_t>(INT32_MAX) + 1;
        }
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    return static_cast<std::int32_t>(value);
}

ExportSettings read_command_line(const std::vector<std::string>& args) {
    if (args.empty()) throw usage_failure();
    ExportSettings settings;
    std::size_t next = 0;
    bool bad = false;
    for (; next < args.size() && !args[next].empty() && args[next][0] == '-'; ++next) {
        // Every option is read, also after a bad one.
        if (!apply_option(args[next].substr(1), settings)) bad = true;
    }
    const std::size_t positionals = args.size() - next;
    if (bad || positionals == 0 || positionals > 3) throw usage_failure();
    // The whole archive takes no entry argument and no listing or match.
    if (settings.whole && (positionals > 1 || settings.list || settings.match)) throw usage_failure();

    // Paths are taken whole, whatever their length.
    settings.wad_file = args[next];
    if (positionals >= 2) apply_entry_argument(args[next + 1], settings);
    if (settings.match) settings.alternate_name.clear();
    if (positionals >= 3) settings.start_position = read_start_position(args[next + 2]);
    return settings;
}

}  // namespace wad::wadout
