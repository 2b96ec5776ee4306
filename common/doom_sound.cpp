// The DOOM sound header, the exporter's WAV header, the WAV reader's chunk
// walk and sample formats, and the mix-down to 8-bit mono.
#include "common/doom_sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "common/failure.h"
#include "common/little_endian.h"
#include "common/refusal_cause.h"

namespace wad {

// Converts sounds between archive entries and WAV files. Going out, find_doom_sound reads eight
// bytes and has DoomSoundHeader::decode accept or reject them, and WavHeader::encode turns the
// accepted rate and count into a WAV header. Coming in, read_wav_samples fills a WavSamples, which
// tells a caller where the frames lie and tells mix_to_mono_8 how to read them. The mixer does not
// check the format itself: it relies on the bit depths and the non-zero channel count that
// read_wav_samples lets through.
std::optional<DoomSoundHeader> DoomSoundHeader::decode(const std::uint8_t* bytes, std::int64_t entry_size) {
    if (bytes[0] != kFormat || bytes[1] != 0) return std::nullopt;
    DoomSoundHeader header;
    header.rate = le::u16(bytes + 2);
    header.count = le::u32(bytes + 4);
    // A count of 65,536 or more (a long sound) must fit in the entry.
    const bool short_count = bytes[6] == 0 && bytes[7] == 0;
    // The sum is taken in 64 bits, so a count near the 32-bit limit cannot wrap and pass. A count
    // of 70,000 needs an entry of at least 70,008 bytes; a count of 65,535 or less is not compared
    // with the entry at all.
    if (!short_count && static_cast<std::int64_t>(kSize) + header.count > entry_size) return std::nullopt;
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
    const auto header = DoomSoundHeader::decode(bytes, size);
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
    // The RIFF size leaves out its own first 8 bytes, so 36 of the 44 header bytes count: 1,000
    // samples give 1,036.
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

namespace {

constexpr std::uint16_t kPcmTag = 1;
constexpr std::uint16_t kFloatTag = 3;
constexpr std::uint16_t kExtensibleTag = 0xFFFE;
constexpr std::uint32_t kMaxShortCount = 65535;
constexpr std::uint32_t kMaxRate = 65535;

bool named(const std::uint8_t* bytes, const char* id) { return std::memcmp(bytes, id, 4) == 0; }

// A chunk's identifier as text, its bytes outside printable ASCII escaped.
std::string chunk_name(const std::uint8_t* id) {
    std::string name;
    for (int i = 0; i < 4; ++i)
        name += id[i] >= 32 && id[i] < 127 ? std::string(1, static_cast<char>(id[i])) : format_text("\\x%02X", id[i]);
    return name;
}

// A sound entry holds the rate in 16 bits: a faster one is refused, with the
// way to a rate that fits, rather than cut to its low bits.
bool take_rate(std::uint32_t rate, WavSamples& samples, std::string& why) {
    if (rate > kMaxRate)
        return refused(why, format_text("a sample rate of %u Hz, above the %u Hz a sound entry holds "
                                        "(resample it, for example with sox: sox IN.WAV -r 44100 OUT.WAV)",
                                        rate, kMaxRate));
    samples.rate = static_cast<std::uint16_t>(rate);
    return true;
}

// Whether the bytes from `at` to the end of the file are whole RIFF chunks:
// identifiers of printable ASCII and sizes that meet the end exactly (a pad
// byte after an odd size may be left out at the very end).
bool chunks_reach_end(std::span<const std::uint8_t> file, std::int64_t at) {
    const auto size = static_cast<std::int64_t>(file.size());
    if (at + 8 > size) return false;
    while (at + 8 <= size) {
        const std::uint8_t* chunk = file.data() + at;
        for (int i = 0; i < 4; ++i)
            if (chunk[i] < 32 || chunk[i] >= 127) return false;
        const std::uint32_t chunk_size = le::u32(chunk + 4);
        const std::int64_t end = at + 8 + chunk_size;
        if (end > size) return false;
        if (end == size) return true;
        at = end + (chunk_size & 1);
    }
    return at == size;
}

// The words for a format tag that is not read.
std::string encoding_name(std::uint16_t tag) {
    switch (tag) {
        case 0x0002: return "Microsoft ADPCM samples (format 2)";
        case 0x0006: return "A-law samples (format 6)";
        case 0x0007: return "mu-law samples (format 7)";
        case 0x0011: return "IMA ADPCM samples (format 17)";
        case 0x0031: return "GSM 6.10 samples (format 49)";
        case 0x0050: return "MPEG samples (format 80)";
        case 0x0055: return "MPEG layer 3 samples (format 85)";
        default: return "samples of format " + std::to_string(tag);
    }
}

// The 44-byte layout the exporter writes, 8-bit mono PCM.
bool exported_layout(const std::uint8_t* header) {
    // The RIFF and WAVE names are not tested here; read_wav_samples requires them only once this
    // layout has been ruled out.
    return named(header + 12, "fmt ") && le::u32(header + 16) == 16 && named(header + 36, "data") &&
           le::u16(header + 20) == kPcmTag && le::u16(header + 22) == 1 && le::u16(header + 34) == 8;
}

// The samples' format from a "fmt " chunk of at least 16 bytes.
bool read_format(const std::uint8_t* fmt, std::uint32_t size, WavSamples& samples, std::string& why) {
    std::uint16_t tag = le::u16(fmt);
    samples.channels = le::u16(fmt + 2);
    samples.rate_field = le::u32(fmt + 4);
    samples.bits = le::u16(fmt + 14);
    if (tag == kExtensibleTag) {
        // The sub-format's first two bytes are the format tag it stands for.
        if (size < 40) return refused(why, "an extensible format without its sub-format");
        tag = le::u16(fmt + 24);
    }
    if (tag == kPcmTag) {
        samples.encoding = WavSamples::Encoding::Pcm;
        if (samples.bits != 8 && samples.bits != 16 && samples.bits != 24 && samples.bits != 32)
            return refused(why, std::to_string(samples.bits) + "-bit PCM samples");
    } else if (tag == kFloatTag) {
        samples.encoding = WavSamples::Encoding::Float;
        if (samples.bits != 32) return refused(why, std::to_string(samples.bits) + "-bit float samples");
    } else {
        return refused(why, encoding_name(tag));
    }
    if (samples.channels == 0) return refused(why, "no channels");
    return true;
}

}  // namespace

bool read_wav_samples(std::span<const std::uint8_t> file, WavSamples& samples, std::string& why) {
    const auto size = static_cast<std::int64_t>(file.size());
    // Up to `count` bytes from `at` on, as far as the file holds them.
    const auto read_at = [&](std::uint8_t* into, std::size_t count, std::int64_t at) -> long {
        if (at < 0 || at >= size) return 0;
        const std::size_t got = std::min(count, file.size() - static_cast<std::size_t>(at));
        std::memcpy(into, file.data() + at, got);
        return static_cast<long>(got);
    };
    std::uint8_t header[WavHeader::kSize];
    if (read_at(header, sizeof header, 0) != static_cast<long>(sizeof header))
        return refused(why, format_text("%lld bytes, shorter than a WAV header (44 bytes)", static_cast<long long>(size)));
    samples = WavSamples{};
    if (exported_layout(header)) {
        const std::uint32_t data_size = le::u32(header + 40);
        const std::int64_t after_header = size - static_cast<std::int64_t>(WavHeader::kSize);
        if (data_size <= kMaxShortCount || data_size <= after_header) {
            if (!take_rate(le::u32(header + 24), samples, why)) return false;
            samples.data_position = WavHeader::kSize;
            // A data size past the end of the file counts only the samples
            // there. Bytes after the data are the entry's own (an exported
            // sound whose entry holds more than its count) unless they are
            // chunks that run exactly to the end of the file, as a tool that
            // adds a LIST chunk after the samples writes them.
            samples.count = static_cast<std::uint32_t>(std::min<std::int64_t>(data_size, after_header));
            const std::int64_t data_end = samples.data_position + data_size + (data_size & 1);
            const bool chunks_after = data_size < after_header && chunks_reach_end(file, data_end);
            samples.data_bytes = chunks_after ? data_size : after_header;
            samples.as_exported = true;
            return true;
        }
    }
    if (!named(header, "RIFF") || !named(header + 8, "WAVE")) return refused(why, "not a RIFF WAVE file");

    // The whole file is walked, so that a second data chunk is seen.
    bool have_format = false, have_data = false;
    std::string cut_short;  // a chunk before the data that runs past the end of the file
    for (std::int64_t at = 12; at + 8 <= size;) {
        std::uint8_t chunk[8];
        if (read_at(chunk, sizeof chunk, at) != static_cast<long>(sizeof chunk)) break;
        const std::uint32_t chunk_size = le::u32(chunk + 4);
        const std::int64_t body = at + 8;
        if (!have_format && named(chunk, "fmt ")) {
            if (chunk_size < 16) return refused(why, "a fmt chunk of " + std::to_string(chunk_size) + " bytes");
            std::uint8_t fmt[40] = {};
            const std::size_t wanted = std::min<std::size_t>(sizeof fmt, chunk_size);
            if (read_at(fmt, wanted, body) != static_cast<long>(wanted))
                return refused(why, "the file ends inside the fmt chunk");
            if (!read_format(fmt, chunk_size, samples, why)) return false;
            have_format = true;
        } else if (named(chunk, "data")) {
            if (have_data) {
                samples.more_data_chunks = true;
            } else {
                // A data chunk that claims more than the file holds ends with the file.
                samples.data_position = body;
                samples.data_bytes = std::min<std::int64_t>(chunk_size, size - body);
                have_data = true;
            }
        }
        if (!have_data && body + chunk_size > size)
            cut_short = format_text("its %s chunk of %u bytes at byte %lld runs past the end of the file (%lld bytes)",
                                    chunk_name(chunk).c_str(), chunk_size, static_cast<long long>(at),
                                    static_cast<long long>(size));
        at = body + chunk_size + (chunk_size & 1);  // chunks of odd size have a pad byte
    }
    if (!have_format) return refused(why, cut_short.empty() ? "no fmt chunk" : "no fmt chunk: " + cut_short);
    if (!have_data) return refused(why, cut_short.empty() ? "no data chunk" : "no data chunk: " + cut_short);
    if (!take_rate(samples.rate_field, samples, why)) return false;
    samples.count = static_cast<std::uint32_t>(samples.data_bytes / static_cast<std::int64_t>(samples.frame_bytes()));
    return true;
}

void mix_to_mono_8(const std::uint8_t* frames, std::size_t frame_count, const WavSamples& samples, std::uint8_t* out) {
    const std::size_t bytes = static_cast<std::size_t>(samples.bits / 8);
    const auto channels = static_cast<std::size_t>(samples.channels);
    for (std::size_t f = 0; f < frame_count; ++f) {
        const std::uint8_t* frame = frames + f * channels * bytes;
        double sum = 0;  // in units of full scale
        for (std::size_t c = 0; c < channels; ++c) {
            const std::uint8_t* s = frame + c * bytes;
            switch (samples.bits) {
                case 8: sum += (s[0] - 128) / 128.0; break;
                case 16: sum += le::s16(s) / 32768.0; break;
                case 24: {
                    // The three bytes fill the top of the word so that the shift back down carries
                    // the sign: FF FF FF becomes -1.
                    const std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(s[0]) << 8 |
                                                                     static_cast<std::uint32_t>(s[1]) << 16 |
                                                                     static_cast<std::uint32_t>(s[2]) << 24) >> 8;
                    sum += v / 8388608.0;
                    break;
                }
                default:
                    if (samples.encoding == WavSamples::Encoding::Float) {
                        float v;
                        const std::uint32_t raw = le::u32(s);
                        std::memcpy(&v, &raw, sizeof v);
                        // Clamped per channel, so an infinite or oversized sample cannot drown the
                        // others. A NaN channel still counts in the divisor: NaN beside 1.0
                        // averages 0.5 and comes out as 192.
                        if (v == v) sum += std::clamp(static_cast<double>(v), -1.0, 1.0);  // NaN counts as silence
                    } else {
                        sum += le::s32(s) / 2147483648.0;
                    }
            }
        }
        // Full positive scale would reach 128 and overflow the byte once 128 is added, hence the
        // top of 127. Stereo 8-bit samples 129 and 128 average 0.5, which rounds to 1 and gives
        // 129; 127 and 128 give 127.
        const double level = std::clamp(sum / static_cast<double>(channels) * 128.0, -128.0, 127.0);
        out[f] = static_cast<std::uint8_t>(std::lround(level) + 128);
    }
}

}  // namespace wad
