// Sound header building, the copy or mix-down of a WAV file's samples, and
// the copy of the MUS converter.
#include "rawgen/sound_conversion.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/doom_sound.h"
#include "common/failure.h"
#include "rawgen/padding.h"

namespace wad::rawgen {

namespace {

// Mixes the data chunk down to 8-bit mono samples, a block of frames at a
// time, after what the data holds; false when the file ends first.
bool append_mixed(std::span<const std::uint8_t> wav, const WavSamples& samples, std::vector<std::uint8_t>& data) {
    const std::size_t frame = samples.frame_bytes();
    const std::size_t frames_per_block = std::max<std::size_t>(1, (1 << 16) / frame);
    std::vector<std::uint8_t> mixed(frames_per_block);
    std::int64_t written = 0;
    const std::int64_t total = samples.count;
    while (written < total) {
        const auto frames = static_cast<std::size_t>(std::min<std::int64_t>(frames_per_block, total - written));
        const auto at = static_cast<std::size_t>(samples.data_position + written * static_cast<std::int64_t>(frame));
        if (at > wav.size() || wav.size() - at < frames * frame) return false;
        mix_to_mono_8(wav.data() + at, frames, samples, mixed.data());
        data.insert(data.end(), mixed.begin(), mixed.begin() + static_cast<std::ptrdiff_t>(frames));
        written += static_cast<std::int64_t>(frames);
    }
    return true;
}

// The raw entry's data, padded when asked, and its closing line after the
// note, if any.
ConversionResult written(std::vector<std::uint8_t> data, bool padded, const char* note = "") {
    ConversionResult result;
    if (padded) pad_to_four(data);
    result.closing = format_text("%sWrote %ld bytes.\n", note, static_cast<long>(data.size()));
    result.data = std::move(data);
    result.converted = true;
    return result;
}

ConversionResult refused_with(std::string text) {
    ConversionResult result;
    result.lines.push_back(ConversionLine{0, std::move(text)});
    return result;
}

}  // namespace

ConversionResult convert_wav(std::span<const std::uint8_t> wav, const std::string& file_name, bool padded) {
    WavSamples samples;
    std::string why;
    if (!read_wav_samples(wav, samples, why))
        return refused_with(format_text("Can't convert %s: %s.\n", file_name.c_str(), why.c_str()));

    // The DOOM sound header holds a 16-bit rate and a 32-bit count.
    DoomSoundHeader header;
    header.rate = samples.rate;
    header.count = samples.count;
    std::vector<std::uint8_t> data(DoomSoundHeader::kSize);
    header.encode(data.data());
    if (samples.as_exported) {
        // Every sample byte after the header, unchanged, whatever the count says.
        const auto from = wav.begin() + static_cast<std::ptrdiff_t>(samples.data_position);
        data.insert(data.end(), from, from + static_cast<std::ptrdiff_t>(samples.data_bytes));
    } else if (!append_mixed(wav, samples, data)) {
        ConversionResult result;
        result.data = std::move(data);
        result.failure = Failure(format_text("Error reading file %s.", file_name.c_str()));
        return result;
    }
    return written(std::move(data), padded, samples.more_data_chunks ? "A second data chunk is left out. " : "");
}

ConversionResult convert_mus(std::span<const std::uint8_t> mus, bool padded) {
    return written(std::vector<std::uint8_t>(mus.begin(), mus.end()), padded);
}

}  // namespace wad::rawgen
