// WAV files from sound tools: sox and Python's wave module write a sound in
// other sample formats, channel counts and chunk layouts, and rawgen gives
// back the sound's own 8-bit samples; other encodings are refused by name,
// no raw entry file is written, and the walk goes on with status 1. And
// freedoom2's sounds re-saved by sox come back as they were exported.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/rawgen/rawgen_fixtures.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"
#include "tests/support/tools.h"
#include "tests/support/wad_reader.h"

namespace {

using namespace rawgen_test;

// 1001 samples (odd, so a pad byte follows the data) over the whole range.
std::string source_samples() {
    std::string samples;
    // 7 and 256 share no factor, so every run of 256 samples takes each byte value once, in steps
    // of 7: 0, 7, 14 and so on, with 259 wrapping to 3.
    for (int i = 0; i < 1001; ++i) samples.push_back(static_cast<char>(i * 7 % 256));
    return samples;
}

// Builds the entry a test expects from rawgen: the 3, the rate, the count and the samples. The
// count is taken before the padding, so the zero bytes at the end are not counted as samples.
std::string sound_data(unsigned rate, const std::string& samples) {
    std::string out = u16le(3) + u16le(rate) + u32le(samples.size()) + samples;
    // Rounds the length up to a multiple of 4: 1001 samples and the 8 header bytes make 1009,
    // which grows to 1012 with three zeros; 3 samples make 11, which grows to 12.
    out.resize((out.size() + 3) / 4 * 4, '\0');
    return out;
}

TEST(SoundTools, SoxFormatsComeBackAsTheSoundsSamples) {
    REQUIRE_TOOL("test -x /usr/bin/sox", "/usr/bin/sox", "sox");
    const std::string samples = source_samples();
    // The place in this list is the number in the file name, S0.WAV for the first. The source is
    // mono, so the channels sox adds are copies of it, and one expected entry serves all of these
    // forms.
    const char* options[] = {"-b 8", "-b 16", "-b 24", "-b 32", "-e floating-point -b 32", "-c 2 -b 16",
                             "-c 3 -b 24", "-c 2 -e floating-point -b 32", "-b 16 --comment 'a LIST chunk'"};
    ScratchDir dir;
    dir.write("source.wav", wav_file(11025, samples.size(), samples));
    std::string script;
    int n = 0;
    for (const char* o : options) {
        // Each command ends in "&&", so the first sox that fails ends the script with its status,
        // and the check below stops the test before rawgen runs.
        script.append("/usr/bin/sox source.wav ").append(o);
        script.append(" S").append(std::to_string(n++)).append(".WAV && ");
    }
    // Completes the last "&&" and leaves just the S files for rawgen to find.
    script.append("rm source.wav");
    const RunResult made = run_in(dir.path(), "/bin/sh", {"-c", script});
    ASSERT_EQ(made.status, 0) << made.err;
    const RunResult result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 0) << result.out;
    // n has counted the options by now, so this reads back one entry for each, and a mismatch
    // prints the option that made the file.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(dir.read(std::string("S").append(std::to_string(i)).append(".DRI")), sound_data(11025, samples))
            << options[i];
}

TEST(SoundTools, SoxEncodingsThatAreNotReadAreRefusedByName) {
    REQUIRE_TOOL("test -x /usr/bin/sox", "/usr/bin/sox", "sox");
    const std::string samples = source_samples();
    ScratchDir dir;
    dir.write("source.wav", wav_file(11025, samples.size(), samples));
    const RunResult made =
        run_in(dir.path(), "/bin/sh",
               {"-c", "/usr/bin/sox source.wav -e ima-adpcm A.WAV && /usr/bin/sox source.wav -e u-law B.WAV && "
                      "/usr/bin/sox source.wav -e a-law C.WAV && /usr/bin/sox source.wav -e ms-adpcm D.WAV && "
                      "/usr/bin/sox source.wav -e floating-point -b 64 E.WAV && rm source.wav"});
    ASSERT_EQ(made.status, 0) << made.err;
    // Named to come after the five refused files, so its line in the output shows that rawgen went
    // on past them. Its single byte is padded to 4.
    dir.write("F.MUS", "f");
    const RunResult result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kStart +
                              "Converting A.WAV... Can't convert A.WAV: IMA ADPCM samples (format 17).\n"
                              "Converting B.WAV... Can't convert B.WAV: mu-law samples (format 7).\n"
                              "Converting C.WAV... Can't convert C.WAV: A-law samples (format 6).\n"
                              "Converting D.WAV... Can't convert D.WAV: Microsoft ADPCM samples (format 2).\n"
                              "Converting E.WAV... Can't convert E.WAV: 64-bit float samples.\n"
                              "Converting F.MUS... Wrote 4 bytes.\n");
    // The full listing proves that no .DRI was left behind for A to E, not even an empty one.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.WAV", "B.WAV", "C.WAV", "D.WAV", "E.WAV", "F.DRI", "F.MUS"}));
}

// A rate faster than a sound entry holds is refused with the rate and the
// way out, in either layout; resampled by sox, the sound converts.
TEST(SoundTools, RatesAboveWhatASoundEntryHoldsAreRefused) {
    REQUIRE_TOOL("test -x /usr/bin/sox", "/usr/bin/sox", "sox");
    ScratchDir dir;
    dir.write("source.wav", wav_file(11025, 1001, source_samples()));
    // The rate field of the sound header has 16 bits, so 65536 is the first rate that does not
    // fit, and 96000 lies well above it. C is made from A, the refused file itself, by the
    // resampling that the message suggests.
    const RunResult made =
        run_in(dir.path(), "/bin/sh",
               {"-c", "/usr/bin/sox source.wav -r 96000 A.WAV && /usr/bin/sox source.wav -b 16 -r 65536 B.WAV && "
                      "/usr/bin/sox A.WAV -r 44100 C.WAV && rm source.wav"});
    ASSERT_EQ(made.status, 0) << made.err;
    const RunResult result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 1);
    // Starts with " Hz" because it is joined directly to the 65535 in both messages.
    const std::string way_out = " Hz a sound entry holds (resample it, for example with sox: sox IN.WAV -r 44100 OUT.WAV).\n";
    // The size of C is read from the entry written, as the number of samples after resampling is
    // up to sox.
    EXPECT_EQ(result.out, kStart + "Converting A.WAV... Can't convert A.WAV: a sample rate of 96000 Hz, above the 65535" +
                              way_out + "Converting B.WAV... Can't convert B.WAV: a sample rate of 65536 Hz, above the 65535" +
                              way_out + "Converting C.WAV... Wrote " + std::to_string(dir.read("C.DRI").size()) + " bytes.\n");
    // The resampled bytes are not predicted either; the first four header bytes show that the new
    // rate was taken.
    EXPECT_EQ(dir.read("C.DRI").substr(0, 4), u16le(3) + u16le(44100));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.WAV", "B.WAV", "C.DRI", "C.WAV"}));
}

TEST(SoundTools, PythonWaveWidthsAndChannels) {
    REQUIRE_TOOL("/usr/bin/python3 -c 'import wave'", "Python's wave", "python3");
    const std::string samples = source_samples();
    ScratchDir dir;
    // Bare samples without a header, for the script to read. At width 1 they are stored unsigned
    // as they are. At width 2 a sample of 7 becomes (7 - 128) * 256 = -30976, whose high byte is
    // -121 as a signed value, and adding 128 gives 7 again.
    dir.write("source.raw", samples);
    // Each 8-bit sample v as a signed value (v - 128) scaled to the width,
    // in every channel.
    const RunResult made = run_in(
        dir.path(), "/usr/bin/python3",
        {"-c",
         "import wave\n"
         "src = open('source.raw', 'rb').read()\n"
         "for name, width, channels in (('A', 1, 1), ('B', 2, 1), ('C', 2, 2), ('D', 3, 1), ('E', 4, 2), ('F', 1, 2)):\n"
         "    out = bytearray()\n"
         "    for v in src:\n"
         "        s = v if width == 1 else (v - 128) << (8 * width - 8)\n"
         "        out += s.to_bytes(width, 'little', signed=width > 1) * channels\n"
         "    w = wave.open(name + '.WAV', 'wb')\n"
         "    w.setnchannels(channels); w.setsampwidth(width); w.setframerate(22050)\n"
         "    w.writeframes(bytes(out)); w.close()\n"});
    ASSERT_EQ(made.status, 0) << made.err;
    std::remove((dir / "source.raw").c_str());
    const RunResult result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 0) << result.out;
    for (const char* name : {"A", "B", "C", "D", "E", "F"})
        EXPECT_EQ(dir.read(std::string(name) + ".DRI"), sound_data(22050, samples)) << name;
}

// The chunk layouts of other writers, built by hand: a LIST chunk before the
// data (ffmpeg), a fact chunk, and the extensible form.
TEST(SoundTools, ChunkLayoutsOfOtherWriters) {
    const std::string samples = "\x01\x80\xFF";
    const std::string fmt8 = "fmt " + u32le(16) + u16le(1) + u16le(1) + u32le(8000) + u32le(8000) + u16le(1) + u16le(8);
    // The chunk size says 3, while 4 bytes follow: RIFF pads a chunk of odd length with a byte
    // that its size leaves out. That byte must not turn up as a fourth sample.
    const std::string data = "data" + u32le(3) + samples + std::string(1, '\0');
    // The RIFF size counts "WAVE" and the chunks, but not the 8 bytes of "RIFF" and the size
    // itself.
    auto riff = [](const std::string& chunks) { return "RIFF" + u32le(4 + chunks.size()) + "WAVE" + chunks; };
    // The tag 0xFFFE says that the real format stands further on: it is the 1 (PCM) that opens the
    // 16-byte subformat, followed by 14 fixed bytes. Those contain zeros, so the string needs its
    // explicit length. The 40 bytes are the usual 16, a 2-byte extension size and the 22 bytes it
    // announces.
    std::string extensible = "fmt " + u32le(40) + u16le(0xFFFE) + u16le(1) + u32le(8000) + u32le(8000) + u16le(1) +
                             u16le(8) + u16le(22) + u16le(8) + u32le(4) + u16le(1) +
                             std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    ScratchDir dir;
    // The LIST size of 26 is "INFO", "ISFT" and its size field, 12 bytes, and 14 of text with its
    // zero. The samples thus start at byte 78 instead of the usual 44, so they are found only by
    // walking the chunks.
    dir.write("A.WAV", riff(fmt8 + "LIST" + u32le(26) + "INFOISFT" + u32le(14) + "Lavf59.27.100" +
                            std::string(1, '\0') + data));
    dir.write("B.WAV", riff(fmt8 + "fact" + u32le(4) + u32le(3) + data));
    dir.write("C.WAV", riff(extensible + data));
    const RunResult result = run_rawgen(dir.path());
    EXPECT_EQ(result.status, 0) << result.out;
    for (const char* name : {"A", "B", "C"})
        EXPECT_EQ(dir.read(std::string(name) + ".DRI"), sound_data(8000, samples)) << name;
}

// freedoom2's own sounds, exported by wadout and re-saved by sox as 16-bit
// mono and as 32-bit float stereo, come back from rawgen as the raw entry
// files of the unedited export.
TEST(SoundToolsFreedoom, SoxResavedSoundsOfFreedoom2ComeBackAsExported) {
    REQUIRE_TOOL("test -x /usr/bin/sox", "/usr/bin/sox", "sox");
    REQUIRE_FREEDOOM(path, "freedoom2.wad");
    // Three exports of the same sounds: plain never passes through sox, and what rawgen makes of
    // it is the reference for the other two.
    ScratchDir plain, mono16, stereo_float;
    for (const ScratchDir* dir : {&plain, &mono16, &stereo_float}) {
        const RunResult exported = run_wadout(dir->path(), {"-q", "-m", "-c", path, "DS"});
        ASSERT_EQ(exported.status, 0) << exported.out.substr(0, 2000);
    }
    const std::pair<const ScratchDir*, const char*> resaves[] = {{&mono16, "-b 16"},
                                                                 {&stereo_float, "-c 2 -e floating-point -b 32"}};
    for (const auto& [dir, options] : resaves) {
        // sox writes to a new name that is then moved over the old one, as it cannot read and
        // overwrite one file at once. Without the "exit 1" the loop would return the status of its
        // last file and hide an earlier failure.
        const std::string script = std::string("for f in *.WAV; do /usr/bin/sox \"$f\" ") + options +
                                   " \"new-$f\" && mv \"new-$f\" \"$f\" || exit 1; done";
        const RunResult made = run_in(dir->path(), "/bin/sh", {"-c", script});
        ASSERT_EQ(made.status, 0) << made.err;
    }
    std::size_t sounds = 0;
    for (const std::string& name : plain.names()) sounds += name.ends_with(".WAV");
    // Guards against an export that found few sounds or none, with which the comparisons below
    // would pass while checking next to nothing.
    EXPECT_GT(sounds, 90u);
    for (const ScratchDir* dir : {&plain, &mono16, &stereo_float}) {
        const RunResult converted = run_rawgen(dir->path());
        ASSERT_EQ(converted.status, 0) << converted.out.substr(0, 2000);
    }
    // The names are listed again, since rawgen has added the .DRI files after the count above.
    for (const std::string& name : plain.names()) {
        if (!name.ends_with(".DRI")) continue;
        EXPECT_EQ(mono16.read(name), plain.read(name)) << name << " re-saved as 16-bit";
        EXPECT_EQ(stereo_float.read(name), plain.read(name)) << name << " re-saved as float stereo";
    }
}

}  // namespace
