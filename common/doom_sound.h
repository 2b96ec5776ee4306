// DOOM sound entries and the WAV files they travel as: the 8-byte sound
// header (format 3, sample rate, sample count, then unsigned 8-bit samples)
// and the 44-byte header of an 8-bit mono PCM WAV file, both directions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "common/files.h"

namespace wad {

struct DoomSoundHeader {
    static constexpr std::size_t kSize = 8;
    static constexpr std::uint16_t kFormat = 3;

    std::uint16_t rate = 0;    // samples per second, unsigned
    std::uint32_t count = 0;   // samples

    // The header the sound test accepts: format 3 (bytes 0 and 1 are 3, 0)
    // and a count below 65,536 (bytes 6 and 7 are 0). Nothing otherwise.
    static std::optional<DoomSoundHeader> decode(const std::uint8_t* bytes);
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

    // The two fields a WAV file is read by, at their fixed offsets: the low
    // 16 bits of the sample rate (bytes 24-25) and the data size (bytes
    // 40-43), a signed number as the header holds it. Nothing else of the
    // 44 bytes is looked at.
    static WavHeader decode(const std::uint8_t* bytes);

    std::uint16_t rate = 0;
    std::int32_t data_size = 0;
};

}  // namespace wad
