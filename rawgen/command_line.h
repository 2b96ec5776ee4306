// rawgen's one option: -m turns MIDI files into MUS music instead of
// keeping their bytes. Like wadout's options, only the letter after '-'
// counts, in either case; every other argument is ignored.
#pragma once

#include <string>
#include <vector>

namespace wad::rawgen {

struct RawgenOptions {
    bool midi_to_mus = false;  // -m
};

RawgenOptions read_command_line(const std::vector<std::string>& args);

}  // namespace wad::rawgen
