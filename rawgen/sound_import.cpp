// Sound header building and the block copies of the WAV and MUS converters.
#include "rawgen/sound_import.h"

#include <array>

#include "common/failure.h"
#include "common/little_endian.h"
#include "rawgen/conversion_files.h"
#include "rawgen/padding.h"

namespace wad::rawgen {

namespace {

constexpr std::size_t kWavHeaderSize = 44;
constexpr std::int32_t kMaxSamples = 65535;
constexpr std::uint16_t kSoundFormat = 3;

}  // namespace

bool import_wav(const ConvertibleName& name, Console& console) {
    ConversionFiles files = open_conversion_files(name, console, "Can't convert.");
    std::array<std::uint8_t, kWavHeaderSize> wav{};
    if (files.input.read(wav.data(), wav.size()) != wav.size()) {
        // Too short to hold the header's fields: refused, nothing written.
        console.print("Can't convert.\n");
        return false;
    }
    // The data size is compared as a signed number, as the header holds it.
    if (le::s32(&wav[40]) > kMaxSamples) throw Failure("Warning sample length exceeds 65,535 bytes");

    std::array<std::uint8_t, 8> sound{};
    le::put16(&sound[0], kSoundFormat);
    le::put16(&sound[2], le::u16(&wav[24]));
    le::put16(&sound[4], le::u16(&wav[40]));
    le::put16(&sound[6], 0);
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
