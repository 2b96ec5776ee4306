// The exporter's run: start-up directory, command line, batch list, archive,
// then the listing or the export walk.
#include "wadout/wadout.h"

#include "common/console_run.h"
#include "common/platform.h"
#include "wadout/archive_opening.h"
#include "wadout/batch_list.h"
#include "wadout/command_line.h"
#include "wadout/entry_walk.h"
#include "wadout/listing.h"
#include "wadout/run_outputs.h"
#include "wadout/whole_export.h"

namespace wad::wadout {

int run_wadout(const std::vector<std::string>& args, Console& console) {
    bool quiet = false;
    return run_program(console, quiet, [&] {
        // The fixed start-up directory; the run goes on where it is when it
        // cannot be entered.
        platform::change_directory_quietly(platform::environment_or("WADOUT_DIR", "/doom2"));
        ExportSettings settings = read_command_line(args);
        quiet = settings.quiet;
        // The batch list is read, and its faults reported, before the archive is opened.
        if (settings.batch_run) settings.batch_names = read_batch_list(settings.batch_file);
        OpenArchive archive = open_archive(settings);
        RunOutputs outputs(settings, archive.file);
        if (settings.whole)
            export_whole_archive(archive.file, archive.header, settings, console, outputs);
        else if (settings.list)
            list_directory(archive.file, archive.header, settings, console, outputs);
        else
            export_entries(archive.file, archive.header, settings, console, outputs);
        return 0;
    });
}

}  // namespace wad::wadout
