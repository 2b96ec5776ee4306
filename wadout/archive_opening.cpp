// Opens the archive read-only and checks its header before the listing or
// the walk begins.
#include "wadout/archive_opening.h"

#include "common/failure.h"
#include "common/wad_directory.h"

namespace wad::wadout {

OpenArchive open_archive(const ExportSettings& settings) {
    auto file = InputFile::open(settings.wad_file);
    if (!file) throw Failure::unless_quiet(format_text("Unable to open %s%s", settings.wad_file.c_str(), cause_in_brackets(settings.wad_file).c_str()));
    // A file shorter than the 12-byte header counts as no archive.
    const auto header = read_wad_header(*file);
    if (!header) throw Failure::unless_quiet("Not a DOOM wad file.");
    if (const auto damage = directory_damage(*header, file->size()))
        throw Failure::unless_quiet(format_text(*damage == DirectoryDamage::negative_count
                                      ? "Directory of %s has a negative entry count."
                                      : "Directory of %s lies past the end of the file.",
                                  settings.wad_file.c_str()));
    return OpenArchive{std::move(*file), *header};
}

}  // namespace wad::wadout
