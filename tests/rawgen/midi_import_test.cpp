// MIDI files (.MID, .MIDI, any case): by default their bytes, unchanged and
// unpadded; with -m the MUS score, padded, with a note of what MUS cannot
// hold and a warning past 65,535 bytes; files that are no MIDI file refused
// with their cause while the walk goes on.
#include <gtest/gtest.h>

#include "tests/rawgen/rawgen_fixtures.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"

namespace {

using namespace rawgen_test;

std::string be32(unsigned long v) { return bytes({int(v >> 24 & 255), int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)}); }

std::string midi_file(int format, const std::vector<std::string>& tracks, int division = 70) {
    std::string out = "MThd" + be32(6) + bytes({0, format, 0, static_cast<int>(tracks.size()), division >> 8, division & 255});
    for (const std::string& track : tracks) out += "MTrk" + be32(track.size()) + track;
    return out;
}

const std::string kEnd = bytes({0, 0xFF, 0x2F, 0});
// A text, key 60 at 100 for half a second, a controller MUS cannot hold.
const std::string kTrack = bytes({0, 0xFF, 0x03, 1, 'x', 0, 0x90, 60, 100, 0, 0xB0, 74, 1, 70, 0x80, 60, 0}) + kEnd;

TEST(MidiImport, MidiFilesAreTakenAsTheyAreInAnyCase) {
    ScratchDir dir;
    const std::string midi = midi_file(0, {kTrack});  // 43 bytes: not padded
    for (const char* name : {"A.MID", "b.midi", "C.Mid"}) dir.write(name, midi);
    // Arguments other than -m are ignored.
    const RunResult result = run_rawgen_with(dir.path(), {"x", "-q"});
    EXPECT_EQ(result.out, kStart +
                              "Converting A.MID... Wrote 43 bytes.\n"
                              "Converting C.Mid... Wrote 43 bytes.\n"
                              "Converting b.midi... Wrote 43 bytes.\n");
    EXPECT_EQ(result.status, 0);
    for (const char* name : {"A.DRI", "C.DRI", "b.DRI"}) EXPECT_EQ(dir.read(name), midi) << name;
}

TEST(MidiImport, FilesThatAreNoMidiFileAreRefusedWithTheirCause) {
    struct Case {
        std::string file;
        const char* cause;
    };
    const std::vector<Case> cases = {
        {"RIFF....RMIDdata", "not a MIDI file"},
        {midi_file(2, {kEnd, kEnd}), "format 2 (tracks that play one after another)"},
        {midi_file(1, {}), "no tracks"},
        {midi_file(0, {kTrack}).substr(0, 30), "track 1 runs past the end of the file"},
    };
    for (const bool to_mus : {false, true}) {
        for (const Case& c : cases) {
            ScratchDir dir;
            dir.write("A.MID", c.file);
            dir.write("B.MUS", "music");
            dir.write("A.DRI", "older");
            const RunResult result = run_rawgen_with(dir.path(), to_mus ? std::vector<std::string>{"-m"} : std::vector<std::string>{});
            EXPECT_EQ(result.out, kStart + "Converting A.MID... Can't convert A.MID: " + c.cause +
                                      ".\nConverting B.MUS... Wrote 8 bytes.\n");
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(dir.read("A.DRI"), "older");
        }
    }
}

TEST(MidiImport, WithMMidiBecomesMusAndWhatItCannotHoldIsNamed) {
    ScratchDir dir;
    dir.write("A.MID", midi_file(0, {kTrack}));
    for (const char* option : {"-m", "-Mus"}) {
        const RunResult result = run_rawgen_with(dir.path(), {option});
        EXPECT_EQ(result.out, kStart +
                                  "Converting A.MID... Dropped what MUS cannot hold: 1 text event, 1 controller 74 "
                                  "event. Wrote 28 bytes.\n");
        EXPECT_EQ(result.status, 0);
        // Header: score of 7 bytes from 18, 1 primary channel, instrument 0.
        EXPECT_EQ(dir.read("A.DRI"), "MUS\x1A" + u16le(7) + u16le(18) + u16le(1) + u16le(0) + u16le(1) + u16le(0) +
                                         u16le(0) + bytes({0x90, 0x80 | 60, 100, 70, 0x00, 60, 0x60, 0, 0, 0}));
    }
}

TEST(MidiImport, MusLargerThan65535BytesIsWrittenWithAWarning) {
    // 11,000 notes, each on and off a tick apart: six bytes of MUS each.
    std::string track;
    for (int i = 0; i < 11000; ++i) track += bytes({1, 0x90, 60, 100, 1, 0x80, 60, 0});
    ScratchDir dir;
    dir.write("BIG.MID", midi_file(0, {track + kEnd}));  // a tick is one MUS tick
    const RunResult result = run_rawgen_with(dir.path(), {"-m"});
    EXPECT_EQ(result.status, 0);
    const std::string dri = dir.read("BIG.DRI");
    EXPECT_GT(dri.size(), 65535u);
    EXPECT_EQ(result.out, kStart + "Converting BIG.MID... Warning MUS data exceeds 65,535 bytes. Wrote " +
                              std::to_string(dri.size()) + " bytes.\n");
    EXPECT_EQ(u16le_at(dri, 4), 65535u);  // the score's length, held at what its field can say
}

}  // namespace
