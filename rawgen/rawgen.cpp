// The converter's driver: banner and confirmation, one sorted walk of the
// current directory, and the hand-over of each PCX, PNG, WAV, MAP and MUS file
// to its converter. The exit status is 1 when any file was refused or
// failed.
#include "rawgen/rawgen.h"

#include "common/console_run.h"
#include "common/failure.h"
#include "common/platform.h"
#include "rawgen/conversion_pipeline.h"
#include "rawgen/convertible_name.h"
#include "rawgen/image_conversion.h"
#include "rawgen/map_import.h"
#include "rawgen/pcx_import.h"
#include "rawgen/png_import.h"
#include "rawgen/run_palette.h"
#include "rawgen/sound_import.h"

namespace wad::rawgen {

namespace {

bool confirmed(Console& console) {
    console.print("RAWGEN - DOOM WAD resource conversion utility 1.1\n");
    console.print("         Please see RAWGEN.DOC for more information.\n\n");
    console.print("         Ready to convert files ? (enter 'Y' to begin) : ");
    const auto answer = console.read_line();
    return answer && !answer->empty() && ((*answer)[0] == 'Y' || (*answer)[0] == 'y');
}

bool convert(const ConvertibleName& name, const DirectoryListing& listing, RunPalette& palette, Console& console,
             ConversionPipeline* pipeline, std::size_t index) {
    switch (name.kind) {
        case InputKind::Pcx:
        case InputKind::Png:
            if (pipeline && pipeline->prepared(index)) {
                if (const auto conversion = pipeline->take_image())
                    return import_prepared_image(name, console, *conversion);
            }
            if (name.kind == InputKind::Png) return import_png(name, listing, palette, console);
            return import_pcx(name, listing, palette, console);
        case InputKind::Wav: return import_wav(name, console);
        case InputKind::Map:
            if (pipeline && pipeline->prepared(index))
                return import_prepared_map(name, console, [pipeline] { return pipeline->take_map(); });
            return import_map(name, console);
        case InputKind::Mus: return import_mus(name, console);
    }
    return false;
}

// A failure that concerns one file (its input cannot be opened, its output
// cannot be created or written, a line cannot be scanned) ends that file's
// conversion, which writes nothing; the walk goes on with the next file.
bool convert_one(const ConvertibleName& name, const DirectoryListing& listing, RunPalette& palette,
                 Console& console, ConversionPipeline* pipeline, std::size_t index) {
    try {
        return convert(name, listing, palette, console, pipeline, index);
    } catch (const Failure& failure) {
        print_failure(console, failure, false);
        return false;
    }
}

int convert_directory(Console& console) {
    console.print("\nReading directory...\n\n");
    bool all_converted = true;
    // The names are taken before the walk, so the raw entry files it writes
    // are never visited.
    const auto found = platform::directory_entries(".");
    if (!found) throw Failure("Can't read the directory.");
    const DirectoryListing& listing = *found;
    RunPalette palette;
    const auto pipeline = ConversionPipeline::for_run(listing);
    for (std::size_t index = 0; index < listing.size(); ++index) {
        const DirectoryListing::Entry entry = listing[index];
        // A subdirectory named like a convertible file is no input: passed over.
        if (entry.is_directory) continue;
        const auto name = convertible_name(entry.name);
        if (!name) continue;
        if (pipeline) pipeline->look_ahead(index);
        if (!convert_one(*name, listing, palette, console, pipeline.get(), index)) all_converted = false;
    }
    return all_converted ? 0 : 1;
}

}  // namespace

int run_rawgen(const std::vector<std::string>&, Console& console) {
    return run_program(console, [&console] { return confirmed(console) ? convert_directory(console) : 0; });
}

}  // namespace wad::rawgen
