// Sounds as WAV files: the sound test and the export.
#pragma once

#include <array>
#include <cstdint>

#include "wadout/entry_export.h"

namespace wad::wadout {

using SoundHeader = std::array<std::uint8_t, 8>;

// Reads the 8-byte sound header at the entry's first byte. True for format 3
// and a sample count below 65,536; when false the archive is back at the
// entry's first byte.
bool sound_test(InputFile& archive, std::int32_t entry_position, SoundHeader& header);

// The 44-byte header of the WAV file: 8-bit mono PCM at the sound's rate,
// sized by the sound header's sample count.
std::array<std::uint8_t, 44> wav_header(const SoundHeader& header);

// Writes the WAV file; the archive stands just after the sound header.
void export_sound(const EntryExport& entry, const SoundHeader& header);

}  // namespace wad::wadout
