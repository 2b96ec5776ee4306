// The WAV export: the 44-byte header, then every byte of the entry after its
// sound header, copied in blocks.
#include "common/shown_text.h"
#include "wadout/sound_export.h"

namespace wad::wadout {

void export_sound(const ExportedEntry& entry, const FoundSound& sound) {
    const OutputName name = name_output(entry);
    const std::string path = name.base + ".WAV";
    OutputFile output = create_output(entry, path);
    const auto wav = WavHeader::encode(sound.header);
    output.write(wav.data(), wav.size());
    copy_entry_bytes(entry, output, sound.samples_position, sound.sample_bytes);
    output.close();
    if (!entry.settings.quiet)
        entry.console.print("Wrote %ld bytes to %s\n", static_cast<long>(sound.sample_bytes + 44), shown(path).c_str());
}

}  // namespace wad::wadout
