// Sound header building, the copy or mix-down of a WAV file's samples, and
// the block copy of the MUS converter.
#include "rawgen/sound_import.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/doom_sound.h"
#include "rawgen/conversion_files.h"
#include "rawgen/padding.h"

namespace wad::rawgen {

namespace {

// Mixes the data chunk down to 8-bit mono samples, a block of frames at a
// time; returns the samples written.
std::int64_t write_mixed(InputFile& input, OutputFile& out, const WavSamples& samples) {
    const std::size_t frame = samples.frame_bytes();
    const std::size_t frames_per_block = std::max<std::size_t>(1, (1 << 16) / frame);
    std::vector<std::uint8_t> block(frames_per_block * frame), mixed(frames_per_block);
    std::int64_t written = 0;
    const std::int64_t total = samples.count;
    while (written < total) {
        const auto frames = static_cast<std::size_t>(std::min<std::int64_t>(frames_per_block, total - written));
        const std::int64_t at = samples.data_position + written * static_cast<std::int64_t>(frame);
        if (input.read_at(block.data(), frames * frame, at) != static_cast<long>(frames * frame))
            throw Failure(format_text("Error reading file %s.", input.path().c_str()));
        mix_to_mono_8(block.data(), frames, samples, mixed.data());
        out.write(mixed.data(), frames);
        written += static_cast<std::int64_t>(frames);
    }
    return written;
}

}  // namespace

bool import_wav(const ConvertibleName& name, Console& console) {
    ConversionFiles files = open_conversion_files(name, console, "Can't convert.");
    if (files.input.size() < static_cast<std::int64_t>(WavHeader::kSize)) {
        // Too short to hold the header's fields: refused, nothing written.
        console.print("Can't convert.\n");
        return false;
    }
    WavSamples samples;
    std::string why;
    if (!read_wav_samples(files.input, samples, why)) {
        console.print("Can't convert %s: %s.\n", name.found.c_str(), why.c_str());
        return false;
    }

    // The DOOM sound header holds the rate's low 16 bits and a 32-bit count.
    DoomSoundHeader header;
    header.rate = samples.rate;
    header.count = samples.count;
    std::array<std::uint8_t, DoomSoundHeader::kSize> sound{};
    header.encode(sound.data());
    OutputFile& out = files.output.out();
    out.write(sound.data(), sound.size());
    std::int64_t copied = 0;
    if (samples.as_exported) {
        // Every byte after the header, unchanged, whatever the count says.
        files.input.seek(samples.data_position);
        copied = copy_rest(files.input, out);
    } else {
        copied = write_mixed(files.input, out, samples);
    }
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
