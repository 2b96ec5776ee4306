// DOOM sound entries and the WAV files they travel as: the 8-byte sound
// header (format 3, sample rate, sample count, then unsigned 8-bit samples)
// and the 44-byte header of the 8-bit mono PCM WAV file the exporter writes;
// the converter reads that layout, and the RIFF chunks and sample formats
// that sound tools write.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/files.h"

namespace wad {

struct DoomSoundHeader {
    static constexpr std::size_t kSize = 8;
    static constexpr std::uint16_t kFormat = 3;

    std::uint16_t rate = 0;    // samples per second, unsigned
    std::uint32_t count = 0;   // samples

    // The header the sound test accepts in an entry of entry_size bytes:
    // format 3 (bytes 0 and 1 are 3, 0) and a count below 65,536 (bytes 6
    // and 7 are 0), or a larger count whose samples fit in the entry
    // (8 + count at most entry_size). Nothing otherwise.
    static std::optional<DoomSoundHeader> decode(const std::uint8_t* bytes, std::int64_t entry_size);
    // Format 3, the rate and the 32-bit count, little-endian, into 8 bytes.
    void encode(std::uint8_t* bytes) const;
};

// A sound entry as the sound test found it in an archive.
struct FoundSound {
    DoomSoundHeader header;
    std::int64_t samples_position = 0;  // the byte after the sound header
    std::int64_t sample_bytes = 0;      // the entry's size less the header; 0 or less: none
};

// The sound test of the entry at `position` with `size` bytes (from the
// directory): reads the 8 bytes at `position` and decodes them. Nothing when
// they are no sound header or the file ends inside them. The file's read
// position is left as it was.
std::optional<FoundSound> find_doom_sound(InputFile& file, std::int64_t position, std::int64_t size);

struct WavHeader {
    static constexpr std::size_t kSize = 44;

    // The header written for a sound: "RIFF", count + 36, "WAVE", a 16-byte
    // "fmt " chunk of PCM, 1 channel, the rate as sample rate and as bytes
    // per second, block alignment 1, 8 bits, then "data" and the count.
    static std::array<std::uint8_t, kSize> encode(const DoomSoundHeader& sound);
};

// Where a WAV file's samples stand and what they are, as the converter
// reads them.
struct WavSamples {
    enum class Encoding { Pcm, Float };

    std::uint16_t rate = 0;        // the sample rate (at most 65,535: faster ones are refused)
    std::uint32_t rate_field = 0;  // the rate as the fmt chunk gives it
    Encoding encoding = Encoding::Pcm;
    int channels = 1;
    int bits = 8;                  // bits per sample as stored: 8, 16, 24 or 32
    std::int64_t data_position = 0;
    std::int64_t data_bytes = 0;   // the data chunk, cut at the end of the file
    std::uint32_t count = 0;       // samples of the sound: whole frames of the data
    // The layout the exporter writes ("fmt " at byte 12, of 16 bytes,
    // "data" at byte 36, 8-bit mono PCM): count is the data size at byte 40
    // (at most the bytes after the header) and the samples are every byte
    // from 44 to the end, unchanged, unless chunks follow the data.
    bool as_exported = false;
    bool more_data_chunks = false;  // a data chunk after the first, which is left out

    std::size_t frame_bytes() const { return static_cast<std::size_t>(channels) * static_cast<std::size_t>(bits / 8); }
};

// Reads a WAV file's layout. The exporter's layout is taken at its fixed
// offsets (when its data size is at most 65,535 or at most the bytes after
// the header); any other file must be "RIFF" ... "WAVE", whose chunks are
// walked (sizes and pad bytes honoured) for the first "fmt " and "data"
// wherever they stand. Read are PCM of 8 (unsigned), 16, 24 or 32 bits and
// 32-bit float, any number of channels, also in the extensible form, at
// rates up to 65,535 Hz. On refusal returns false and sets why ("mu-law
// samples (format 7)", "no data chunk"), also for a file shorter than 44
// bytes.
bool read_wav_samples(std::span<const std::uint8_t> file, WavSamples& samples, std::string& why);

// Mixes frame_count whole frames down to unsigned 8-bit mono, one byte per
// frame into out: the channels are averaged on a common scale (full scale of
// each format to 128) and rounded half away from zero; 8-bit samples keep
// their values.
void mix_to_mono_8(const std::uint8_t* frames, std::size_t frame_count, const WavSamples& samples, std::uint8_t* out);

}  // namespace wad
