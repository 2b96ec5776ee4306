// The raw entry file and the music file: the entry's bytes, unchanged,
// under the output name with .DRI, or .MID for a MIDI file and .MUS for any
// other music; with -i, MUS music converted to a MIDI file.
#include "wadout/raw_export.h"

#include <cstring>

#include "common/failure.h"
#include "common/shown_text.h"
#include "common/midi_file.h"
#include "common/mus_midi.h"

namespace wad::wadout {

namespace {

// Copies the entry's bytes from its position in the archive.
void export_unchanged(const ExportedEntry& entry, const char* extension) {
    const OutputName name = name_output(entry);
    const std::string path = name.base + extension;
    OutputFile output = create_output(entry, path);
    copy_entry_bytes(entry, output, entry.record.position, entry.record.size);
    output.close();
    if (!entry.settings.quiet)
        entry.console.print("Wrote %ld bytes to %s.\n", static_cast<long>(entry.record.size), shown(path).c_str());
}

// The entry's bytes from the archive; the walk has checked its extent.
std::vector<std::uint8_t> read_entry(const ExportedEntry& entry, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    if (count > 0 && entry.archive.read_at(bytes.data(), count, entry.record.position) != static_cast<long>(count))
        throw Failure(past_end_message(entry));
    return bytes;
}

// MUS music as the MIDI file that plays it; a score that cannot be read is
// refused by name and the walk goes on.
void export_mus_as_midi(const ExportedEntry& entry) {
    const std::vector<std::uint8_t> mus = read_entry(entry, static_cast<std::size_t>(entry.record.size));
    MusToMidi converted = mus_to_midi(mus);
    if (converted.midi.empty())
        throw Failure::refusal(format_text("Can't convert entry %s to MIDI: %s.", shown(entry.entry_name).c_str(),
                                           converted.cause.c_str()));
    const OutputName name = name_output(entry);
    const std::string path = name.base + ".MID";
    OutputFile output = create_output(entry, path);
    const long length = static_cast<long>(converted.midi.size());
    finish_output(std::move(output), converted.midi);
    if (!entry.settings.quiet) entry.console.print("Wrote %ld bytes to %s.\n", length, shown(path).c_str());
}

}  // namespace

void export_raw(const ExportedEntry& entry) { export_unchanged(entry, ".DRI"); }

const char* export_music(const ExportedEntry& entry) {
    const std::size_t head = static_cast<std::size_t>(std::min<std::int64_t>(entry.record.size, 4));
    const std::vector<std::uint8_t> start = read_entry(entry, head);
    // A standard MIDI file is one whatever its entry's name: named .MUS it
    // would be mislabelled.
    const char* extension = ".MUS";
    if (looks_like_midi(start)) {
        extension = ".MID";
    } else if (entry.settings.midi && looks_like_mus(start)) {
        export_mus_as_midi(entry);
        return ".MID";
    }
    export_unchanged(entry, extension);
    return extension;
}

}  // namespace wad::wadout
