// The sound test and the WAV export: the 44-byte header, then every byte of
// the entry after its sound header, copied in blocks.
#include "wadout/sound_export.h"

#include <cstring>

#include "common/little_endian.h"

namespace wad::wadout {

namespace {
constexpr std::int64_t kSoundHeaderSize = 8;
}  // namespace

bool sound_test(InputFile& archive, std::int32_t entry_position, SoundHeader& header) {
    // Format 3 and a sample count below 65,536 (bytes 6 and 7 zero). A header
    // cut short by the end of the archive is no sound.
    const bool whole = archive.read(header.data(), header.size()) == header.size();
    if (whole && header[0] == 3 && header[1] == 0 && header[6] == 0 && header[7] == 0) return true;
    archive.seek(entry_position);
    return false;
}

std::array<std::uint8_t, 44> wav_header(const SoundHeader& header) {
    const std::uint32_t rate = le::u16(&header[2]);  // unsigned: rates above 32767 stay positive
    const std::uint32_t count = le::u32(&header[4]);
    std::array<std::uint8_t, 44> wav{};
    std::memcpy(&wav[0], "RIFF", 4);
    le::put32(&wav[4], count + 36);
    std::memcpy(&wav[8], "WAVE", 4);
    std::memcpy(&wav[12], "fmt ", 4);
    le::put32(&wav[16], 16);
    le::put16(&wav[20], 1);     // PCM
    le::put16(&wav[22], 1);     // mono
    le::put32(&wav[24], rate);
    le::put32(&wav[28], rate);  // one byte per sample
    le::put16(&wav[32], 1);
    le::put16(&wav[34], 8);
    std::memcpy(&wav[36], "data", 4);
    le::put32(&wav[40], count);
    return wav;
}

void export_sound(const EntryExport& entry, const SoundHeader& header) {
    const OutputName name = name_output(entry);
    const std::string path = name.base + ".WAV";
    OutputFile output = create_output(entry, path);
    const auto wav = wav_header(header);
    output.write(wav.data(), wav.size());
    // The samples copied are the entry's size less its header, from the
    // directory, not the header's count.
    const std::int64_t samples = static_cast<std::int64_t>(entry.record.size) - kSoundHeaderSize;
    copy_entry_bytes(entry, output, samples);
    output.close();
    if (!entry.settings.quiet)
        entry.console.print("Wrote %ld bytes to %s\n", static_cast<long>(samples + 44), path.c_str());
}

}  // namespace wad::wadout
