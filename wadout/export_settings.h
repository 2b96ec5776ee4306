// The exporter's run settings, as the command line and the batch list file
// give them. Complete before the archive is opened; read by every writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wad::wadout {

struct ExportSettings {
    bool quiet = false;             // -q
    bool keep_transparent = false;  // -t
    bool convert = false;           // -c
    bool png = false;               // -p: pictures and flats as PNG, not PCX
    bool midi = false;              // -i: MUS music as MIDI files, not MUS
    bool match = false;             // -m
    bool list = false;              // -l
    bool whole = false;             // -w: every entry into a tree with its manifest
    std::string tree_directory;     // text after -w; empty: the start-up directory
    std::string listing_file;       // text after -l; empty: the screen
    std::string wad_file;           // as typed
    std::string entry_argument;     // upper case, cut at ':'; '@' removed for a batch run
    std::string batch_file;         // the batch list file's name as typed (batch runs)
    std::string alternate_name;     // text after ':', empty with -m
    std::int32_t start_position = 0;
    bool batch_run = false;         // an @file was given
    std::vector<std::string> batch_names;  // upper case, in file order
};

}  // namespace wad::wadout
