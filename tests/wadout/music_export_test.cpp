// Music entries with -c: a standard MIDI file is written as .MID, byte for
// byte; MUS music as .MUS, or with -i as the MIDI file that plays it; a
// score that cannot be read is refused by name and the walk goes on.

#include "tests/wadout/export_fixtures.h"

namespace {

std::string raw(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// Play key 60 at volume 100 on channel 0, 70 ticks (half a second), release.
const std::string kMus = "MUS\x1A" + u16le(6) + u16le(18) + u16le(1) + u16le(0) + u16le(1) + u16le(0) + u16le(0) +
                         raw({0x90, 0x80 | 60, 100, 70, 0x00, 60, 0x60});
// The MIDI file of it: 70 ticks a quarter at 500,000 us a quarter.
const std::string kMidiOfMus = "MThd" + raw({0, 0, 0, 6, 0, 0, 0, 1, 0, 70}) + "MTrk" + raw({0, 0, 0, 19}) +
                               raw({0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0x90, 60, 100, 70, 0x80, 60, 0, 0, 0xFF,
                                    0x2F, 0});
// Only its first bytes make it a MIDI file for the export.
const std::string kMidi = "MThd" + raw({0, 0, 0, 6, 0, 1, 0, 1, 0, 96}) + "MTrk" + raw({0, 0, 0, 4, 0, 0xFF, 0x2F, 0});
const std::string kCutMus = kMus.substr(0, kMus.size() - 1);

WadBuilder music_archive() {
    WadBuilder wad;
    wad.add("D_MIDI", kMidi).add("D_MUS", kMus).add("D_CUT", kCutMus).add("D_OGG", "OggS music");
    return wad;
}

TEST(MusicExport, MidiIsWrittenAsMidAndMusAsMus) {
    WadoutRun run(music_archive());
    auto result = run.run({"-c", "a.wad", "D_MIDI"});
    EXPECT_EQ(result.out, "Wrote 26 bytes to D_MIDI.MID.\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(run.dir.read("D_MIDI.MID"), kMidi);
    result = run.run({"-c", "-m", "a.wad", "D_"});
    EXPECT_EQ(result.out,
              "Wrote 26 bytes to D_MIDI.MID.\n"
              "Wrote 25 bytes to D_MUS.MUS.\n"
              "Wrote 24 bytes to D_CUT.MUS.\n"
              "Wrote 10 bytes to D_OGG.MUS.\n");
    EXPECT_EQ(run.dir.read("D_MUS.MUS"), kMus);
    EXPECT_EQ(run.dir.read("D_CUT.MUS"), kCutMus);
    // Without -c every entry is raw; -i changes nothing then.
    EXPECT_EQ(run.run({"-i", "a.wad", "D_MIDI"}).out, "Wrote 26 bytes to D_MIDI.DRI.\n");
    EXPECT_EQ(run.outputs(), (Names{"D_CUT.MUS", "D_MIDI.DRI", "D_MIDI.MID", "D_MUS.MUS", "D_OGG.MUS"}));
}

TEST(MusicExport, WithIMusBecomesMidiAndAScoreThatCannotBeReadIsRefused) {
    WadoutRun run(music_archive());
    auto result = run.run({"-c", "-i", "a.wad", "D_MUS:song"});
    EXPECT_EQ(result.out, "Wrote 41 bytes to SONG.MID.\n");
    EXPECT_EQ(run.dir.read("SONG.MID"), kMidiOfMus);

    for (const char* quiet : {"-I", "-q"}) {
        std::vector<std::string> args = {"-c", "-i", "-m", "a.wad", "D_"};
        if (std::string(quiet) == "-q") args.insert(args.begin(), "-q");
        result = run.run(args);
        const std::string refusal = "Can't convert entry D_CUT to MIDI: the score ends before its end event.\n";
        EXPECT_EQ(result.out, std::string(quiet) == "-q" ? refusal
                                                          : "Wrote 26 bytes to D_MIDI.MID.\n"
                                                            "Wrote 41 bytes to D_MUS.MID.\n" +
                                                                refusal + "Wrote 10 bytes to D_OGG.MUS.\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(run.dir.read("D_MUS.MID"), kMidiOfMus);
        EXPECT_EQ(run.dir.read("D_MIDI.MID"), kMidi);
        EXPECT_FALSE(run.dir.exists("D_CUT.MID"));
    }
}

}  // namespace
