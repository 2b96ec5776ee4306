// The raw entry file and the music file: the entry's bytes, unchanged,
// under the output name with .DRI or .MUS.
#include "wadout/raw_export.h"

namespace wad::wadout {

namespace {

// Copies the entry's bytes from its position in the archive.
void export_unchanged(const EntryExport& entry, const char* extension) {
    const OutputName name = name_output(entry);
    const std::string path = name.base + extension;
    OutputFile output = create_output(entry, path);
    copy_entry_bytes(entry, output, entry.record.position, entry.record.size);
    output.close();
    if (!entry.settings.quiet)
        entry.console.print("Wrote %ld bytes to %s.\n", static_cast<long>(entry.record.size), path.c_str());
}

}  // namespace

void export_raw(const EntryExport& entry) { export_unchanged(entry, ".DRI"); }

void export_music(const EntryExport& entry) { export_unchanged(entry, ".MUS"); }

}  // namespace wad::wadout
