// WAV files back into DOOM sound data and MUS files copied as they are: the
// sound header, long sounds, the rate and the padding to a multiple of 4
// bytes, the samples that are there and no chunk after them; WAV files of other layouts and sample formats, as sox
// and Python's wave write them, and the encodings refused.
#include <gtest/gtest.h>

#include "tests/rawgen/rawgen_fixtures.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"


namespace {

using namespace rawgen_test;

std::string sound_header(unsigned rate, unsigned long count) { return u16le(3) + u16le(rate) + u32le(count); }

TEST(WavImport, SoundDataFromTheHeaderFields) {
    struct Case {
        unsigned long rate, data_size;
        std::string samples;
        std::string expected;
    };
    const std::string s4000(4000, '\x80'), s4001(4001, '\x81');
    const Case cases[] = {
        {11025, 4000, s4000, sound_header(11025, 4000) + s4000},
        {11025, 4001, s4001, sound_header(11025, 4001) + s4001 + std::string(3, '\0')},
        {65535, 2, "ab", sound_header(65535, 2) + "ab" + std::string(2, '\0')},  // the fastest rate
        {22050, 0, "", sound_header(22050, 0)},                                   // the header alone
        {8000, 1, "abc", sound_header(8000, 1) + "abc" + std::string(1, '\0')},   // every byte is copied
        {8000, 65535, "", sound_header(8000, 0)},  // the largest size, with no sample there
        {8000, 65535, "ab", sound_header(8000, 2) + "ab" + std::string(2, '\0')},
        // Larger than 65,535 and than what follows: the data chunk ends with the file.
        {8000, 0xFFFFFFFFul, "", sound_header(8000, 0)},
        {8000, 70000, "abc", sound_header(8000, 3) + "abc" + std::string(1, '\0')},
        // Smaller than 65,536 and larger than what follows: the samples there.
        {8000, 100, "abc", sound_header(8000, 3) + "abc" + std::string(1, '\0')},
        // Chunks after the data that run to the end of the file are no samples.
        {8000, 3, "abc" + std::string(1, '\0') + "LIST" + u32le(4) + "INFO",
         sound_header(8000, 3) + "abc" + std::string(1, '\0')},
        {8000, 2, "ab" + std::string("LIST") + u32le(4) + "INFO" + "id3 " + u32le(1) + "x",
         sound_header(8000, 2) + "ab" + std::string(2, '\0')},
        // Bytes after the data that are no chunks are the sound's.
        {8000, 2, "abLIST" + u32le(9) + "INFO", sound_header(8000, 2) + "abLIST" + u32le(9) + "INFO" +
                                                     std::string(2, '\0')},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("S.WAV", wav_file(c.rate, c.data_size, c.samples));
        const RunResult result = run_rawgen(dir.path());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out,
                  kStart + "Converting S.WAV... Wrote " + std::to_string(c.expected.size()) + " bytes.\n");
        EXPECT_EQ(dir.read("S.DRI"), c.expected);
    }
    EXPECT_EQ(sound_header(11025, 0).substr(2, 2), "\x11\x2B");
}

// A count above 65,535 is written as the sound header's 32 bits.
TEST(WavImport, LongSoundsKeepTheirWholeCount) {
    const std::string samples(70001, '\x7F');
    ScratchDir dir;
    dir.write("A.WAV", wav_file(22050, 70001, samples));
    dir.write("B.WAV", wav_file(22050, 65536, samples.substr(0, 65536)));
    const RunResult result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kStart + "Converting A.WAV... Wrote 70012 bytes.\nConverting B.WAV... Wrote 65544 bytes.\n");
    EXPECT_EQ(dir.read("A.DRI"), sound_header(22050, 70001) + samples + std::string(3, '\0'));
    EXPECT_EQ(dir.read("B.DRI"), sound_header(22050, 65536) + samples.substr(0, 65536));
}

TEST(WavImport, ShorterThanItsHeaderIsRefusedAndTheWalkGoesOn) {
    ScratchDir dir;
    dir.write("A.WAV", wav_file(11025, 0, "").substr(0, 43));
    dir.write("A.DRI", "old");
    dir.write("B.MUS", "b");
    const RunResult result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kStart +
                              "Converting A.WAV... Can't convert A.WAV: 43 bytes, shorter than a WAV header (44 "
                              "bytes).\nConverting B.MUS... Wrote 4 bytes.\n");
    EXPECT_EQ(dir.read("A.DRI"), "old");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.DRI", "A.WAV", "B.DRI", "B.MUS"}));
}

// What the file's chunks leave out or cut short is named; a second data
// chunk is left out with a note.
TEST(WavImport, ChunksCutShortAndASecondDataChunkAreNamed) {
    const std::string fmt16 = "fmt " + u32le(16) + u16le(1) + u16le(1) + u32le(8000) + u32le(16000) + u16le(2) + u16le(16);
    auto riff = [](const std::string& chunks) { return "RIFF" + u32le(4 + chunks.size()) + "WAVE" + chunks; };
    ScratchDir dir;
    dir.write("A.WAV", riff(fmt16 + "LIST" + u32le(1000) + "INFO" + "data" + u32le(2) + u16le(0)));
    dir.write("B.WAV", riff("LIST" + u32le(1000) + std::string(40, 'x')));
    dir.write("C.WAV", riff(fmt16 + "data" + u32le(4) + u16le(0x4000) + u16le(0xC000) + "data" + u32le(2) + u16le(1)));
    const RunResult result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kStart +
                              "Converting A.WAV... Can't convert A.WAV: no data chunk: its LIST chunk of 1000 bytes "
                              "at byte 36 runs past the end of the file (58 bytes).\n"
                              "Converting B.WAV... Can't convert B.WAV: no fmt chunk: its LIST chunk of 1000 bytes "
                              "at byte 12 runs past the end of the file (60 bytes).\n"
                              "Converting C.WAV... A second data chunk is left out. Wrote 12 bytes.\n");
    EXPECT_EQ(dir.read("C.DRI"), sound_header(8000, 2) + "\xC0\x40" + std::string(2, '\0'));
}

TEST(MusImport, CopiedAndPadded) {
    struct Case {
        std::string music, expected;
    };
    const std::string big(200000, 'm');
    const Case cases[] = {
        {"", ""},
        {"1", std::string("1\0\0\0", 4)},
        {"1234", "1234"},
        {"12345", std::string("12345\0\0\0", 8)},
        {big, big},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("M.MUS", c.music);
        const RunResult result = run_rawgen(dir.path());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out,
                  kStart + "Converting M.MUS... Wrote " + std::to_string(c.expected.size()) + " bytes.\n");
        EXPECT_EQ(dir.read("M.DRI"), c.expected);
    }
}

}  // namespace
