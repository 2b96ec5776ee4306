// Reads rawgen's arguments.
#include "rawgen/command_line.h"

namespace wad::rawgen {

RawgenOptions read_command_line(const std::vector<std::string>& args) {
    RawgenOptions options;
    // The length test comes first, so an empty argument or a lone "-" is passed over before arg[1]
    // is read.
    for (const std::string& arg : args)
        if (arg.size() >= 2 && arg[0] == '-' && (arg[1] == 'm' || arg[1] == 'M')) options.midi_to_mus = true;
    return options;
}

}  // namespace wad::rawgen
