#include "common/doom_sound.h"

#include <cstring>

#include "common/little_endian.h"

namespace wad {

std::optional<DoomSoundHeader> DoomSoundHeader::decode(const std::uint8_t* bytes) {
    if (bytes[0] != kFormat || bytes[1] != 0 || bytes[6] != 0 || bytes[7] != 0) return std::nullopt;
    DoomSoundHeader header;
    header.rate = le::u16(bytes + 2);
    header.count = le::u32(bytes + 4);
    return header;
}

void DoomSoundHeader::encode(std::uint8_t* bytes) const {
    le::put16(bytes, kFormat);
    le::put16(bytes + 2, rate);
    le::put32(bytes + 4, count);
}

std::optional<FoundSound> find_doom_sound(InputFile& file, std::int64_t position, std::int64_t size) {
    std::uint8_t bytes[DoomSoundHeader::kSize];
    // A header cut short by the end of the file is no sound.
    if (file.read_at(bytes, sizeof bytes, position) != static_cast<long>(sizeof bytes)) return std::nullopt;
    const auto header = DoomSoundHeader::decode(bytes);
    if (!header) return std::nullopt;
    // The samples are the entry's bytes after its header, by the directory's
    // size, not by the header's count.
    return FoundSound{*header, position + static_cast<std::int64_t>(DoomSoundHeader::kSize),
                      size - static_cast<std::int64_t>(DoomSoundHeader::kSize)};
}

std::array<std::uint8_t, WavHeader::kSize> WavHeader::encode(const DoomSoundHeader& sound) {
    const std::uint32_t rate = sound.rate;  // unsigned: rates above 32767 stay positive
    std::array<std::uint8_t, kSize> wav{};
    std::memcpy(&wav[0], "RIFF", 4);
    le::put32(&wav[4], sound.count + 36);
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
    le::put32(&wav[40], sound.count);
    return wav;
}

WavHeader WavHeader::decode(const std::uint8_t* bytes) {
    WavHeader header;
    header.rate = le::u16(bytes + 24);
    header.data_size = le::s32(bytes + 40);
    return header;
}

}  // namespace wad
