// Shared by the exporter's program tests: a scratch directory holding an
// archive, and runs of the built wadout in it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"
#include "tests/support/wad_builder.h"


// The usage text as the user sees it.
inline const std::string kUsage =
    "WADOUT - DOOM WAD file resource export utility 1.1\n"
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
    "       Please see WADOUT.DOC for more information.\n";

// A scratch directory with the archive a.wad in it.
class WadoutRun {
public:
    explicit WadoutRun(const std::string& archive = {}) {
        if (!archive.empty()) dir.write("a.wad", archive);
    }
    explicit WadoutRun(const WadBuilder& builder) : WadoutRun(builder.build()) {}

    RunResult run(const std::vector<std::string>& args, const std::string& input = {}) const {
        RunOptions options;
        options.input = input;
        return run_wadout(dir.path(), args, options);
    }
    // The files in the directory besides the archive and the given inputs.
    std::vector<std::string> outputs(const std::vector<std::string>& inputs = {}) const {
        std::vector<std::string> result;
        for (const auto& name : dir.names()) {
            if (name == "a.wad") continue;
            bool input = false;
            for (const auto& in : inputs) input = input || in == name;
            if (!input) result.push_back(name);
        }
        return result;
    }

    ScratchDir dir;
};

using Names = std::vector<std::string>;

// prefix followed by the number (built by appending: g++ 12 warns wrongly
// about "literal" + std::string at -O3).
inline std::string numbered_name(const char* prefix, int number) {
    std::string name(prefix);
    name.append(std::to_string(number));
    return name;
}
