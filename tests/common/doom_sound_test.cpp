// The DOOM sound header and the WAV header: encode then decode gives the
// fields back, the sound test refuses what is no sound, and it reports where
// the samples stand without moving the file's read position.
#include <gtest/gtest.h>

#include "common/doom_sound.h"
#include "tests/support/scratch.h"

using namespace wad;

namespace {

TEST(DoomSoundHeader, RoundTripsAndRefusesWhatIsNoSound) {
    for (const DoomSoundHeader sound : {DoomSoundHeader{11025, 5}, DoomSoundHeader{65535, 65535},
                                        DoomSoundHeader{0, 0}, DoomSoundHeader{44100, 300}}) {
        std::uint8_t bytes[DoomSoundHeader::kSize];
        sound.encode(bytes);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), sizeof bytes),
                  u16le(3) + u16le(sound.rate) + u32le(sound.count));
        const auto back = DoomSoundHeader::decode(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->rate, sound.rate);
        EXPECT_EQ(back->count, sound.count);
    }
    struct Refused {
        const char* what;
        std::string bytes;
    };
    const std::vector<Refused> refused = {
        {"byte 6 is 1", u16le(3) + u16le(11025) + u32le(65536)},
        {"byte 7 is 1", u16le(3) + u16le(11025) + u32le(0x1000000)},
        {"format 2", u16le(2) + u16le(11025) + u32le(5)},
        {"byte 1 not 0", u16le(0x103) + u16le(11025) + u32le(5)},
    };
    for (const auto& r : refused)
        EXPECT_FALSE(DoomSoundHeader::decode(reinterpret_cast<const std::uint8_t*>(r.bytes.data()))) << r.what;
}

TEST(WavHeader, WrittenAsEightBitMonoPcmAndReadBackByItsTwoFields) {
    for (const DoomSoundHeader sound : {DoomSoundHeader{11025, 4000}, DoomSoundHeader{44100, 3},
                                        DoomSoundHeader{65535, 65535}, DoomSoundHeader{8000, 0}}) {
        const auto wav = WavHeader::encode(sound);
        const std::string expected = "RIFF" + u32le(sound.count + 36) + "WAVEfmt " + u32le(16) + u16le(1) +
                                     u16le(1) + u32le(sound.rate) + u32le(sound.rate) + u16le(1) + u16le(8) +
                                     "data" + u32le(sound.count);
        EXPECT_EQ(std::string(wav.begin(), wav.end()), expected);
        const WavHeader back = WavHeader::decode(wav.data());
        EXPECT_EQ(back.rate, sound.rate);
        EXPECT_EQ(back.data_size, static_cast<std::int32_t>(sound.count));
    }
    // The data size is read as a signed number; the rate keeps its low 16 bits.
    std::string other = "RIFF" + u32le(0) + "WAVEfmt " + u32le(16) + u16le(1) + u16le(1) + u32le(96000) +
                        u32le(96000) + u16le(1) + u16le(8) + "data" + u32le(0xFFFFFFFFul);
    const WavHeader read = WavHeader::decode(reinterpret_cast<const std::uint8_t*>(other.data()));
    EXPECT_EQ(read.rate, 30464);
    EXPECT_EQ(read.data_size, -1);
}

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
        const auto found = find_doom_sound(*file, 3, 13);
        EXPECT_EQ(found.has_value(), c.passes) << testing::PrintToString(c.header);
        EXPECT_EQ(file->position(), 1);
        EXPECT_EQ(file->get(), 'b');
        if (!found) continue;
        EXPECT_EQ(found->header.rate, 11025);
        EXPECT_EQ(found->header.count, 5u);
        EXPECT_EQ(found->samples_position, 11);
        EXPECT_EQ(found->sample_bytes, 5);
    }
}

}  // namespace
