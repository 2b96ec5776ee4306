// Sounds as WAV files: the WAV bytes written, a count that
// differs from the entry's size, an 8-byte sound, long sounds, and a sound
// cut short by the end of the archive.
#include <gtest/gtest.h>

#include "tests/support/tools.h"
#include "tests/wadout/export_fixtures.h"

namespace {

std::string sound_header(unsigned rate, unsigned long count) { return u16le(3) + u16le(rate) + u32le(count); }

std::string wav_bytes(unsigned rate, unsigned long count, const std::string& samples) {
    return "RIFF" + u32le(count + 36) + "WAVEfmt " + u32le(16) + u16le(1) + u16le(1) + u32le(rate) + u32le(rate) +
           u16le(1) + u16le(8) + "data" + u32le(count) + samples;
}

std::string wrote(long bytes, const std::string& file) {
    return "Wrote " + std::to_string(bytes) + " bytes to " + file + "\n";  // no full stop
}

TEST(SoundExport, WavFilesAsWritten) {
    struct Case {
        const char* what;
        unsigned rate;
        unsigned long count;
        std::string samples;
    };
    const std::vector<Case> cases = {
        {"count equal to the samples", 11025, 5, "\x80\x81\x00\xFF\x7F"},
        {"rate above 32767", 44100, 3, "abc"},
        {"count above the samples", 22050, 10, "12345"},
        {"count below the samples", 8000, 2, "1234567"},
        {"an 8-byte sound", 11025, 7, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WadoutRun run(WadBuilder().add("DSBANG", sound_header(c.rate, c.count) + c.samples).build());
        const auto result = run.run({"-c", "a.wad", "DSBANG"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, wrote(static_cast<long>(44 + c.samples.size()), "DSBANG.WAV"));
        EXPECT_EQ(run.outputs(), Names{"DSBANG.WAV"});
        EXPECT_EQ(run.dir.read("DSBANG.WAV"), wav_bytes(c.rate, c.count, c.samples));
        EXPECT_EQ(run.run({"-q", "-c", "a.wad", "DSBANG:other"}).out, "");
        EXPECT_EQ(run.dir.read("OTHER.WAV"), wav_bytes(c.rate, c.count, c.samples));
    }
}

// sox reads a WAV of a rate above 32767 with that rate and the sample count.
TEST(SoundExport, SoxReadsTheRateAndLength) {
    REQUIRE_TOOL("test -x /usr/bin/soxi", "sox", "sox");
    WadoutRun run(WadBuilder().add("DSHIGH", sound_header(44100, 300) + std::string(300, '\x80')).build());
    ASSERT_EQ(run.run({"-c", "a.wad", "DSHIGH"}).status, 0);
    for (const auto& [option, value] : std::vector<std::pair<std::string, std::string>>{
             {"-r", "44100"}, {"-s", "300"}, {"-c", "1"}, {"-b", "8"}}) {
        const auto soxi = run_in(run.dir.path(), "/usr/bin/soxi", {option, "DSHIGH.WAV"});
        EXPECT_EQ(soxi.out, value + "\n") << option << soxi.err;
    }
}

TEST(SoundExport, OnlyDsEntriesOutsideTheSectionsAndPassingTheTest) {
    const std::string sound = sound_header(11025, 2) + "xy";
    const std::string not_sound = u16le(3) + u16le(11025) + u32le(65536) + "xy";  // byte 6 set
    WadBuilder wad;
    wad.add("DSGOOD", sound).add("DSBAD", not_sound).add("XSOUND", sound).add("S_START").add("DSSPR", sound).add("S_END");
    WadoutRun run(wad);
    const auto result = run.run({"-m", "-c", "a.wad", "DS"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, wrote(46, "DSGOOD.WAV") + "Wrote 10 bytes to DSBAD.DRI.\nWrote 10 bytes to DSSPR.DRI.\n");
    EXPECT_EQ(run.dir.read("DSBAD.DRI"), not_sound);
    EXPECT_EQ(run.dir.read("DSSPR.DRI"), sound);
    EXPECT_EQ(run.outputs(), (Names{"DSBAD.DRI", "DSGOOD.WAV", "DSSPR.DRI"}));
}

// A count of 65,536 or more passes the sound test when its samples fit in
// the entry; a sound with bytes 6 and 7 zero passes whatever the entry's
// size.
TEST(SoundExport, LongSoundsWhoseSamplesFit) {
    const std::string samples(65537, '\x90');
    const std::string fits = sound_header(22050, 65537) + samples;
    const std::string one_short = sound_header(22050, 65538) + samples;
    WadBuilder wad;
    wad.add("DSLONG", fits).add("DSSHORT", one_short);
    WadoutRun run(wad);
    const auto result = run.run({"-m", "-c", "a.wad", "DS"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, wrote(44 + 65537, "DSLONG.WAV") + "Wrote 65545 bytes to DSSHORT.DRI.\n");
    EXPECT_EQ(run.dir.read("DSLONG.WAV"), wav_bytes(22050, 65537, samples));
    EXPECT_EQ(run.dir.read("DSSHORT.DRI"), one_short);
}

TEST(SoundExport, SamplesPastTheEndOfTheArchive) {
    // The entry's data is the last thing in the file and its size claims more.
    const std::string data = sound_header(11025, 100) + "abcdef";
    auto build = [&](std::int32_t position) { return WadBuilder().add_record("DSCUT", position, 108).build(); };
    WadoutRun run(build(static_cast<std::int32_t>(build(0).size())) + data);
    const auto result = run.run({"-c", "a.wad", "DSCUT"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Entry DSCUT runs past the end of a.wad.\n");
    // Nothing is written for it; nothing is invented.
    EXPECT_EQ(run.outputs(), Names{});
}

}  // namespace
