// Sound header building and the block copies of the WAV and MUS converters.
#include "rawgen/sound_import.h"

#include <array>

#include "common/failure.h"
#include "common/doom_sound.h"
#include "rawgen/conversion_files.h"
#include "rawgen/padding.h"

namespace wad::rawgen {

namespace {

constexpr std::int32_t kMaxSamples = 65535;

}  // namespace

bool import_wav(const ConvertibleName& name, Console& console) {
    ConversionFiles files = open_conversion_files(name, console, "Can't convert.");
    std::array<std::uint8_t, WavHeader::kSize> wav_bytes{};
    if (files.input.read(wav_bytes.data(), wav_bytes.size()) != wav_bytes.size()) {
        // Too short to hold the header's fields: refused, nothing written.
        console.print("Can't convert.\n");
        return false;
    }
    const WavHeader wav = WavHeader::decode(wav_bytes.data());
    if (wav.data_size > kMaxSamples) throw Failure("Warning sample length exceeds 65,535 bytes");

    // The count is the data size's low 16 bits (a negative size passes the
    // check above), so bytes 6 and 7 of the sound header stay 0.
    DoomSoundHeader header;
    header.rate = wav.rate;
    header.count = static_cast<std::uint16_t>(wav.data_size);
    std::array<std::uint8_t, DoomSoundHeader::kSize> sound{};
    header.encode(sound.data());
    OutputFile& out = files.output.out();
    out.write(sound.data(), sound.size());
    const std::int64_t copied = copy_rest(files.input, out);
    const std::int64_t length = pad_to_four(out, static_cast<std::int64_t>(sound.size()) + copied);
    files.output.commit();
    console.print("Wrote %ld bytes.\n", static_cast<long>(length));
    return true;
}

bool import_mus(const ConvertibleName& name, Console& console) {
    ConversionFiles files = open_conversion_files(name, console, "Can't convert.");
    OutputFile& out = files.output.out();
    const std::int64_t length = pad_to_four(out, copy_rest(files.input, out));
    files.output.commit();
    console.print("Wrote %ld bytes.\n", static_cast<long>(length));
    return true;
}

}  // namespace wad::rawgen
