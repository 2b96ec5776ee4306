// The run of wadput: argument check, opening the files in a fixed order,
// reading the batch table, one builder, finish. Any failure after the new
// WAD was created removes it again, and the work file never outlives a run.
#include "wadput/wadput.h"

#include <optional>

#include "common/console_run.h"
#include "common/failure.h"
#include "common/files.h"
#include "wadput/batch_table.h"
#include "wadput/command_line.h"
#include "wadput/new_mode.h"
#include "wadput/new_wad.h"
#include "wadput/source_copy.h"
#include "wadput/whole_build.h"
#include "wadput/work_file.h"

namespace wad::wadput {

namespace {

// The test for an existing new WAD opens it for reading and writing, as the
// creation would; a file that is there but cannot be opened so is refused
// by the exclusive creation instead ("Can't create new WAD file").
bool opens_for_update(const std::string& path) {
    return FileHandle(std::fopen(path.c_str(), "r+b")) != nullptr;
}

int run(const std::vector<std::string>& args, Console& console) {
    const auto settings = parse_command_line(args);
    if (!settings) {
        print_usage(console);
        throw Failure::silent();
    }

    const bool build = settings->mode == ImportMode::build;
    std::optional<InputFile> batch = InputFile::open(settings->batch_path);
    if (!batch)
        throw Failure(format_text(build ? "Can't open manifest %s%s" : "Can't open batch file %s%s",
                                  settings->batch_path.c_str(), cause_in_brackets(settings->batch_path).c_str()));

    std::optional<InputFile> source;
    if (settings->mode == ImportMode::replace || settings->mode == ImportMode::append) {
        source = InputFile::open(settings->source_path);
        if (!source) throw Failure(format_text("Can't open WAD file %s%s", settings->source_path.c_str(), cause_in_brackets(settings->source_path).c_str()));
    }

    if (opens_for_update(settings->new_wad_path))
        throw Failure(format_text("Will not overwrite existing file %s", settings->new_wad_path.c_str()));
    WorkFile::refuse_if_present();

    NewWad wad(settings->new_wad_path);
    if (build) {
        // The whole archive from its tree: no batch table, no limit.
        build_from_manifest(settings->batch_path, *batch, wad, console);
        wad.finish();
        return 0;
    }

    const BatchTable table = read_batch_table(*batch);
    batch.reset();
    if (table.empty()) throw Failure("No entries in batch file");

    if (settings->mode == ImportMode::create)
        build_new(table, wad, console);
    else
        build_from_source(settings->mode, *source, table, wad, console);
    wad.finish();
    return 0;
}

}  // namespace

int run_wadput(const std::vector<std::string>& args, Console& console) {
    return run_program(console, [&] { return run(args, console); });
}

}  // namespace wad::wadput
