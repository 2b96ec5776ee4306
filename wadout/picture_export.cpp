// The export of pictures and flats. Everything an image needs (palette,
// offsets, columns, a flat's 4096 bytes) is at hand before its files are
// created, so a missing palette or damaged entry leaves none.
#include "wadout/picture_export.h"

#include <cstdint>

#include "common/shown_text.h"
#include "common/failure.h"
#include "wadout/image_file.h"

namespace wad::wadout {

namespace {

// Writes and closes the created image file, then reports its size.
void write_image(const ExportedEntry& entry, OutputFile file, const std::vector<std::uint8_t>& bytes) {
    const std::string path = file.path();
    finish_output(std::move(file), bytes);
    if (!entry.settings.quiet)
        entry.console.print("Wrote %ld bytes to %s.\n", static_cast<long>(bytes.size()), shown(path).c_str());
}

}  // namespace

void export_picture(const ExportedEntry& entry, const EntryJob& job, EntryOutput& output) {
    const OutputName name = name_output(entry);
    job.palette->use(entry.console, entry.settings.quiet);
    // A picture cut short by the end of the archive fails before any file is
    // made; no pixel is invented for it.
    if (output.decode != PictureDecode::decoded) throw Failure(past_end_message(entry));

    // The image file is created first, then the picture header file; when
    // that one cannot be created, neither appears. Neither replaces an older
    // one until both are complete.
    OutputFile image_file = create_output(entry, image_file_name(entry.settings, name.base));
    OutputFile header_file = create_output(entry, name.base + ".dgh");
    OutputFile::replace_together(image_file, header_file);
    const std::string line = picture_header_line(output.size, output.offsets);
    finish_output(std::move(header_file), std::vector<std::uint8_t>(line.begin(), line.end()));
    write_image(entry, std::move(image_file), output.image_file);
}

void export_flat(const ExportedEntry& entry, const EntryJob& job, EntryOutput& output) {
    const OutputName name = name_output(entry);
    job.palette->use(entry.console, entry.settings.quiet);
    if (job.bytes.size() < kFlatSize) throw Failure(past_end_message(entry));
    OutputFile image_file = create_output(entry, image_file_name(entry.settings, name.base));
    write_image(entry, std::move(image_file), output.image_file);
}

}  // namespace wad::wadout
