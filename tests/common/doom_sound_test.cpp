// The DOOM sound header and the WAV file: encode then decode gives the
// fields back, the sound test refuses what is no sound (a long sound must fit
// in its entry), and it reports where the samples stand without moving the
// file's read position; WAV files in other chunk layouts and sample formats
// are read and mixed down to 8-bit mono, other encodings refused.
#include <gtest/gtest.h>

#include <cstring>

#include "common/doom_sound.h"
#include "tests/support/scratch.h"

using namespace wad;

namespace {

// An encoded header takes 8 bytes, low byte first: the format 3 in 16 bits, the rate in 16 bits
// and the count in 32. The sounds sit on the limits: 65535 is the largest rate the field holds and
// the largest count accepted without a look at the entry's size, while 88200 and 0x1000000 need
// the upper half of the count.
TEST(DoomSoundHeader, RoundTripsAndRefusesWhatIsNoSound) {
    for (const DoomSoundHeader sound : {DoomSoundHeader{11025, 5}, DoomSoundHeader{65535, 65535},
                                        DoomSoundHeader{0, 0}, DoomSoundHeader{44100, 300},
                                        DoomSoundHeader{22050, 88200}, DoomSoundHeader{22050, 0x1000000}}) {
        std::uint8_t bytes[DoomSoundHeader::kSize];
        sound.encode(bytes);
        // The expected bytes are put together apart from encode, because a wrong byte order or
        // swapped fields shared by encode and decode would cancel out in the round trip below.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), sizeof bytes),
                  u16le(3) + u16le(sound.rate) + u32le(sound.count));
        // The entry is just the 8 header bytes plus the samples, the tightest size that still
        // passes for a long sound: 88200 samples in an entry of 88208 bytes.
        const auto back = DoomSoundHeader::decode(bytes, 8 + static_cast<std::int64_t>(sound.count));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->rate, sound.rate);
        EXPECT_EQ(back->count, sound.count);
    }
    struct Refused {
        const char* what;
        std::string bytes;
        std::int64_t entry_size;
    };
    // The first row needs 65536 + 8 = 65544 bytes and gets 65543. A count of 0xFFFFFFFF would turn
    // into -1 in a signed 32-bit number and seem to fit in 100 bytes, so it must be compared
    // unsigned or wider. The last two rows have a count of 5 that fits, which leaves the format
    // field as the reason to refuse; 0x103 is stored as 03 01, so a test of the first byte alone
    // would let it through.
    const std::vector<Refused> refused = {
        {"byte 6 is 1, one sample short", u16le(3) + u16le(11025) + u32le(65536), 65543},
        {"byte 7 is 1 in a small entry", u16le(3) + u16le(11025) + u32le(0x1000000), 100},
        {"a count above 2^31", u16le(3) + u16le(11025) + u32le(0xFFFFFFFFul), 100},
        {"format 2", u16le(2) + u16le(11025) + u32le(5), 100},
        {"byte 1 not 0", u16le(0x103) + u16le(11025) + u32le(5), 100},
    };
    for (const auto& r : refused)
        EXPECT_FALSE(DoomSoundHeader::decode(reinterpret_cast<const std::uint8_t*>(r.bytes.data()), r.entry_size))
            << r.what;
    // A count below 65,536 passes whatever the entry's size.
    const std::string short_count = u16le(3) + u16le(11025) + u32le(65535);
    // The entry size of 8 leaves room for the header and no samples, yet a count of 65535 is
    // accepted.
    EXPECT_TRUE(DoomSoundHeader::decode(reinterpret_cast<const std::uint8_t*>(short_count.data()), 8));
}

// Reads a WAV file's layout from its bytes.
bool read_wav(const std::string& bytes, WavSamples& samples, std::string& why) {
    return read_wav_samples(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), samples,
                            why);
}

// The fixed header is 44 bytes: 12 for RIFF, size and WAVE, 24 for the fmt chunk and 8 for the
// data chunk's own header. The sounds include an empty one, an odd count and a count above 65535.
TEST(WavHeader, WrittenAsEightBitMonoPcmAndReadBackAtItsFixedOffsets) {
    for (const DoomSoundHeader sound : {DoomSoundHeader{11025, 4000}, DoomSoundHeader{44100, 3},
                                        DoomSoundHeader{65535, 65535}, DoomSoundHeader{8000, 0},
                                        DoomSoundHeader{22050, 70000}}) {
        const auto wav = WavHeader::encode(sound);
        // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 plus the samples: 4036
        // for 4000 samples. With one byte per frame the byte rate equals the sample rate and the
        // block size is 1.
        const std::string expected = "RIFF" + u32le(sound.count + 36) + "WAVEfmt " + u32le(16) + u16le(1) +
                                     u16le(1) + u32le(sound.rate) + u32le(sound.rate) + u16le(1) + u16le(8) +
                                     "data" + u32le(sound.count);
        EXPECT_EQ(std::string(wav.begin(), wav.end()), expected);
        WavSamples back;
        std::string why;
        // The odd count of 3 is followed by no pad byte, and the file must still read back as an
        // exported one.
        ASSERT_TRUE(read_wav(expected + std::string(sound.count, '\x80'), back, why)) << why;
        EXPECT_TRUE(back.as_exported);
        EXPECT_EQ(back.rate, sound.rate);
        EXPECT_EQ(back.count, sound.count);
        EXPECT_EQ(back.data_position, 44);
        EXPECT_EQ(back.data_bytes, sound.count);
    }
    // A rate above 16 bits is refused; a data size up to 65,535 counts the
    // samples that follow the header, and all of them are the samples.
    WavSamples read;
    std::string why;
    // The RIFF size is left at 0 here and in the next header. The second one is still read, so the
    // reader must not depend on that field.
    const std::string fixed = "RIFF" + u32le(0) + "WAVEfmt " + u32le(16) + u16le(1) + u16le(1) + u32le(96000) +
                              u32le(96000) + u16le(1) + u16le(8) + "data";
    EXPECT_FALSE(read_wav(fixed + u32le(65535) + "abc", read, why));
    EXPECT_EQ(why, "a sample rate of 96000 Hz, above the 65535 Hz a sound entry holds (resample it, for example "
                   "with sox: sox IN.WAV -r 44100 OUT.WAV)");
    const std::string fixed_22050 = "RIFF" + u32le(0) + "WAVEfmt " + u32le(16) + u16le(1) + u16le(1) + u32le(22050) +
                                    u32le(22050) + u16le(1) + u16le(8) + "data";
    // The data chunk claims 65535 bytes but 3 follow, so both the count and the byte size must
    // come out as 3, cut to what is there.
    ASSERT_TRUE(read_wav(fixed_22050 + u32le(65535) + "abc", read, why));
    EXPECT_EQ(read.rate, 22050);
    EXPECT_EQ(read.count, 3u);
    EXPECT_EQ(read.data_bytes, 3);
    // Larger than 65,535 and than the file: the data chunk ends with the file.
    ASSERT_TRUE(read_wav(fixed_22050 + u32le(0xFFFFFFFFul) + "abc", read, why)) << why;
    // The same 3 samples are found, but a file whose data size is this far off no longer counts as
    // one in the exported form.
    EXPECT_FALSE(read.as_exported);
    EXPECT_EQ(read.count, 3u);
}

// The format chunk of a layout: tag, channels, rate, bits.
std::string fmt_chunk(unsigned tag, unsigned channels, unsigned rate, unsigned bits, unsigned size = 16) {
    // Whole bytes per frame, rounded down: 16-bit stereo gives 4, but 4-bit mono gives 0, which is
    // good enough for the encodings that are refused anyway.
    const unsigned block = channels * bits / 8;
    std::string body = u16le(tag) + u16le(channels) + u32le(rate) + u32le(rate * block) + u16le(block) + u16le(bits);
    // From 18 bytes on, the body carries the length of its own extension, as 18 gives 0 and 40
    // gives 22. The resize then fills the rest with zeros; a size under 16 would cut into the
    // fixed fields.
    if (size >= 18) body += u16le(size - 18);
    body.resize(size, '\0');
    return "fmt " + u32le(size) + body;
}

std::string extensible_fmt(unsigned sub_tag, unsigned channels, unsigned rate, unsigned bits) {
    // A body of 40 bytes is 16 fixed bytes, the 2-byte extension length and 22 bytes of extension.
    // The replacements below start at 8 + offset to step over the chunk's name and size, and they
    // swap equal lengths, so the size already written stays right.
    std::string chunk = fmt_chunk(0xFFFE, channels, rate, bits, 40);
    // valid bits, channel mask, then the sub-format GUID whose first bytes are the tag
    chunk.replace(8 + 18, 2, u16le(bits));
    // The length 14 must be given because the text holds NUL bytes, at which a plain C string
    // would end; with the 2 tag bytes it fills the 16.
    chunk.replace(8 + 24, 16, u16le(sub_tag) + std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14));
    return chunk;
}

// The RIFF size covers the 4 letters of WAVE and the chunks, not the 8 bytes before them.
std::string riff(const std::string& chunks) { return "RIFF" + u32le(4 + chunks.size()) + "WAVE" + chunks; }
std::string data_chunk(const std::string& samples) {
    // Chunks start at even offsets, so an odd one gets a pad byte that its size does not count:
    // "xyz" is written with size 3 but takes 4 bytes.
    return "data" + u32le(samples.size()) + samples + (samples.size() % 2 ? std::string(1, '\0') : std::string());
}

std::string floats(std::initializer_list<float> values) {
    std::string out;
    for (float v : values) {
        std::uint32_t raw;
        // Copies the bits of the float unchanged; u32le then writes them low byte first whatever
        // the machine's own order.
        std::memcpy(&raw, &v, sizeof raw);
        out += u32le(raw);
    }
    return out;
}

// Parses the layout from memory, then fetches the frames from a real file using just the position,
// count and frame size that the parser reported, so a wrong one of these shows up as wrong
// samples. A failed parse is recorded by EXPECT_TRUE, since ASSERT_TRUE cannot be used in a
// function that returns a value.
std::string mixed(const std::string& wav, WavSamples& samples) {
    std::string why;
    EXPECT_TRUE(read_wav(wav, samples, why)) << why;
    ScratchDir dir;
    dir.write("a.wav", wav);
    auto file = InputFile::open(dir / "a.wav");
    std::string frames(static_cast<std::size_t>(samples.count) * samples.frame_bytes(), '\0');
    file->read_at(reinterpret_cast<std::uint8_t*>(frames.data()), frames.size(), samples.data_position);
    std::string out(samples.count, '\0');
    mix_to_mono_8(reinterpret_cast<const std::uint8_t*>(frames.data()), samples.count, samples,
                  reinterpret_cast<std::uint8_t*>(out.data()));
    return out;
}

TEST(WavChunks, OtherLayoutsAndSampleFormatsMixDownToEightBitMono) {
    // In 8 bits silence is 0x80, so a 16-bit value v becomes 128 + v / 256, rounded. 0x7FFF gives
    // 127.996, which would round up to 256 in all and has to stay at 0xFF; 0xFF80 is -128, so -0.5
    // goes to -1 and yields 0x7F.
    const std::string s16 = u16le(0) + u16le(0x7FFF) + u16le(0x8000) + u16le(256) + u16le(0xFF80);  // 0, max, min, 1/128, -1/256 (-0.5 rounds to -1)
    struct Case {
        const char* what;
        std::string wav;
        unsigned rate;
        std::string samples;  // 8-bit mono
    };
    // Channels are averaged before rounding, and halves go away from zero: the stereo pair 256, 0
    // averages 128, or 0.5 of an 8-bit step, and gives 0x81, while -256, -512 gives -1.5, then -2,
    // hence 0x7E. The 24-bit bytes 00 80 00 are 32768 of 65536 per step, again 0.5 and 0x81. Six
    // bytes of 16-bit stereo hold one whole frame of 4, so one sample comes out. Expected samples
    // that contain a NUL need their explicit length.
    const Case cases[] = {
        {"LIST before the data (ffmpeg)",
         riff(fmt_chunk(1, 1, 11025, 8) + "LIST" + u32le(5) + "INFOx" + std::string(1, '\0') + data_chunk("\x01\x80\xFF")),
         11025, "\x01\x80\xFF"},
        {"fact and an 18-byte fmt", riff(fmt_chunk(1, 1, 8000, 8, 18) + "fact" + u32le(4) + u32le(2) + data_chunk("ab")),
         8000, "ab"},
        {"data before fmt, a chunk after", riff(data_chunk("xyz") + fmt_chunk(1, 1, 8000, 8) + "junk" + u32le(2) + "..") ,
         8000, "xyz"},
        {"16-bit mono", riff(fmt_chunk(1, 1, 22050, 16) + data_chunk(s16)), 22050,
         std::string("\x80\xFF\x00\x81\x7F", 5)},
        {"16-bit stereo averaged and rounded",
         riff(fmt_chunk(1, 2, 44100, 16) + data_chunk(u16le(256) + u16le(0) + u16le(0x7FFF) + u16le(0x7FFF) +
                                                          u16le(0xFF00) + u16le(0xFE00))),
         44100, std::string("\x81\xFF\x7E", 3)},
        {"8-bit stereo", riff(fmt_chunk(1, 2, 11025, 8) + data_chunk(std::string("\x10\x20\x80\x81", 4))), 11025,
         std::string("\x18\x81", 2)},
        {"24-bit", riff(fmt_chunk(1, 1, 48000, 24) + data_chunk(std::string("\x00\x00\x80\xFF\xFF\x7F\x00\x80\x00", 9))),
         48000, std::string("\x00\xFF\x81", 3)},
        {"32-bit", riff(fmt_chunk(1, 1, 48000, 32) + data_chunk(u32le(0x80000000ul) + u32le(0x40000000ul))), 48000,
         std::string("\x00\xC0", 2)},
        {"32-bit float, clipped", riff(fmt_chunk(3, 1, 48000, 32, 18) + "fact" + u32le(4) + u32le(4) +
                                       data_chunk(floats({0.0f, -1.0f, 0.5f, 3.0f}))),
         48000, std::string("\x80\x00\xC0\xFF", 4)},
        {"extensible 16-bit stereo", riff(extensible_fmt(1, 2, 44100, 16) + data_chunk(u16le(0x7FFF) + u16le(0x7FFF))),
         44100, "\xFF"},
        {"extensible float", riff(extensible_fmt(3, 1, 44100, 32) + data_chunk(floats({-0.5f}))), 44100, "\x40"},
        {"a partial last frame is left out", riff(fmt_chunk(1, 2, 8000, 16) + data_chunk(std::string(6, '\0'))), 8000,
         "\x80"},
        {"a data chunk past the end of the file", riff(fmt_chunk(1, 1, 8000, 8, 18) + "data" + u32le(100) + "abc"), 8000,
         "abc"},
    };
    for (const Case& c : cases) {
        WavSamples samples;
        const std::string out = mixed(c.wav, samples);
        // Some cases are 8-bit mono in another chunk layout, others have the plain 44-byte layout
        // with wider samples; either difference is enough to clear the flag.
        EXPECT_FALSE(samples.as_exported) << c.what;
        EXPECT_EQ(samples.rate, c.rate) << c.what;
        // The count is in frames, not bytes: the 10 bytes of the 16-bit mono case are 5 samples.
        EXPECT_EQ(samples.count, c.samples.size()) << c.what;
        EXPECT_EQ(out, c.samples) << c.what;
    }
}

TEST(WavChunks, OtherEncodingsAndBrokenLayoutsAreRefused) {
    struct Case {
        std::string wav;
        const char* why;
    };
    const std::string data = data_chunk("abcd");
    // Unknown tags are reported in decimal, so 0x1234 reads 4660, and an extensible file is
    // reported by its sub-format's tag. The 43-byte case cuts a 48-byte file one byte below the
    // fixed header's size. In the last case the LIST chunk starts at 12 + 24 = 36 and claims 99
    // bytes, while the file ends at 48.
    const Case cases[] = {
        {riff(fmt_chunk(0x11, 1, 22050, 4, 20) + data), "IMA ADPCM samples (format 17)"},
        {riff(fmt_chunk(2, 1, 22050, 4, 50) + data), "Microsoft ADPCM samples (format 2)"},
        {riff(fmt_chunk(7, 1, 8000, 8, 18) + data), "mu-law samples (format 7)"},
        {riff(fmt_chunk(6, 1, 8000, 8, 18) + data), "A-law samples (format 6)"},
        {riff(fmt_chunk(0x55, 1, 8000, 0, 30) + data), "MPEG layer 3 samples (format 85)"},
        {riff(fmt_chunk(0x1234, 1, 8000, 8) + data), "samples of format 4660"},
        {riff(extensible_fmt(7, 1, 8000, 8) + data), "mu-law samples (format 7)"},
        {riff(fmt_chunk(0xFFFE, 1, 8000, 16, 18) + data), "an extensible format without its sub-format"},
        {riff(fmt_chunk(1, 1, 8000, 12) + data), "12-bit PCM samples"},
        {riff(fmt_chunk(3, 1, 8000, 64) + data), "64-bit float samples"},
        {riff(fmt_chunk(1, 0, 8000, 8) + data), "no channels"},
        {riff(fmt_chunk(1, 1, 8000, 8) + "LIST" + u32le(4) + "INFO" + "junk" + u32le(0)), "no data chunk"},
        {riff(data + "LIST" + u32le(4) + "INFO" + data_chunk("efgh")), "no fmt chunk"},
        {riff("fmt " + u32le(14) + std::string(14, '\0') + data), "a fmt chunk of 14 bytes"},
        {"RIFX" + riff(fmt_chunk(1, 1, 8000, 8, 18) + data).substr(4), "not a RIFF WAVE file"},
        {std::string(44, 'x'), "not a RIFF WAVE file"},
        {riff(fmt_chunk(1, 1, 8000, 8) + data).substr(0, 43), "43 bytes, shorter than a WAV header (44 bytes)"},
        {riff(fmt_chunk(1, 1, 65536, 16) + data),
         "a sample rate of 65536 Hz, above the 65535 Hz a sound entry holds (resample it, for example with sox: "
         "sox IN.WAV -r 44100 OUT.WAV)"},
        {riff(fmt_chunk(1, 1, 8000, 16) + "LIST" + u32le(99) + "INFO"),
         "no data chunk: its LIST chunk of 99 bytes at byte 36 runs past the end of the file (48 bytes)"},
    };
    for (const Case& c : cases) {
        WavSamples samples;
        std::string why;
        EXPECT_FALSE(read_wav(c.wav, samples, why)) << c.why;
        EXPECT_EQ(why, c.why);
    }
}

// The header is placed after 3 other bytes, so positions counted from the start of the entry and
// from the start of the file differ.
TEST(FindDoomSound, ReportsTheSamplesAndLeavesThePositionAlone) {
    struct Case {
        std::string header;
        bool passes;
    };
    const std::vector<Case> cases = {
        {u16le(3) + u16le(11025) + u32le(5), true},
        {u16le(3) + u16le(11025) + u32le(65536), false},
        {std::string("\x03\x00\x11\x2B\x05\x00", 6), false},  // cut by the end of the file
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        dir.write("a.wad", "abc" + c.header);
        auto file = InputFile::open(dir / "a.wad");
        ASSERT_TRUE(file.has_value());
        file->seek(1);
        // The entry starts at byte 3 and is 13 bytes long, the 8 of the header plus 5 samples. A
        // count of 65536 cannot fit in it, and the third header has just 6 of its 8 bytes before
        // the file ends.
        const auto found = find_doom_sound(*file, 3, 13);
        EXPECT_EQ(found.has_value(), c.passes) << testing::PrintToString(c.header);
        EXPECT_EQ(file->position(), 1);
        // Reading a byte as well as asking for the position proves that the next sequential read
        // really continues at byte 1.
        EXPECT_EQ(file->get(), 'b');
        if (!found) continue;
        EXPECT_EQ(found->header.rate, 11025);
        EXPECT_EQ(found->header.count, 5u);
        // 3 + 8 = 11, counted from the start of the file.
        EXPECT_EQ(found->samples_position, 11);
        EXPECT_EQ(found->sample_bytes, 5);
    }
}

}  // namespace
