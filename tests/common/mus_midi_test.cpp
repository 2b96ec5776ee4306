// MUS music and MIDI files: MUS scores made by hand from the format's
// description become MIDI events checked one by one (channels, velocities
// carried forward, controllers, pitch bend, system events, delays on the
// 140 Hz clock); MIDI files made by hand become MUS scores checked byte for
// byte (tracks merged, tempo changes, channels mapped back, what MUS cannot
// hold counted); damaged input of both kinds is refused with its cause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/midi_file.h"
#include "common/mus_midi.h"
#include "tests/support/scratch.h"

using namespace wad;

namespace {

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }
std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string raw(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// A MUS lump: the 16-byte header, the instrument list, the score.
std::string mus_lump(const std::string& score, const std::vector<unsigned>& instruments = {},
                     unsigned primary = 1) {
    std::string out = "MUS\x1A" + u16le(static_cast<unsigned>(score.size())) +
                      u16le(16 + 2 * static_cast<unsigned>(instruments.size())) + u16le(primary) + u16le(0) +
                      u16le(static_cast<unsigned>(instruments.size())) + u16le(0);
    for (unsigned i : instruments) out += u16le(i);
    return out + score;
}

std::string be32(unsigned long v) { return raw({int(v >> 24 & 255), int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)}); }
std::string be16(unsigned v) { return raw({int(v >> 8 & 255), int(v & 255)}); }

std::string midi_file(unsigned format, unsigned division, const std::vector<std::string>& tracks) {
    std::string out = "MThd" + be32(6) + be16(format) + be16(static_cast<unsigned>(tracks.size())) + be16(division);
    for (const std::string& track : tracks) out += "MTrk" + be32(track.size()) + track;
    return out;
}

struct Event {
    std::uint64_t tick;
    int status, data1, data2;
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << "{" << e.tick << ", 0x" << std::hex << e.status << std::dec << ", " << e.data1 << ", " << e.data2 << "}";
}

// The channel events of a MIDI file of one track; its end of track's tick.
std::vector<Event> channel_events(const std::vector<std::uint8_t>& midi, std::uint64_t* end = nullptr) {
    const MidiReading reading = read_midi_file(midi);
    EXPECT_TRUE(reading.file) << reading.cause;
    if (!reading.file) return {};
    EXPECT_EQ(reading.file->tracks.size(), 1u);
    std::vector<Event> events;
    for (const MidiEvent& e : reading.file->tracks[0]) {
        if (e.kind == MidiEvent::Kind::channel) events.push_back({e.tick, e.status, e.data1, e.data2});
        if (e.kind == MidiEvent::Kind::end_of_track && end) *end = e.tick;
    }
    return events;
}

TEST(MusToMidi, TheHeaderSetsTheClockAt140TicksASecond) {
    const MusToMidi converted = mus_to_midi(bytes_of(mus_lump(raw({0x60}))));
    ASSERT_EQ(converted.cause, "");
    // Format 0, one track, 70 ticks a quarter, a tempo of 500,000 us a
    // quarter at 0, end of track at 0.
    EXPECT_EQ(text_of(converted.midi), "MThd" + be32(6) + be16(0) + be16(1) + be16(70) + "MTrk" + be32(11) +
                                           raw({0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0}));
}

TEST(MusToMidi, EachEventMapsToItsMidiCounterpart) {
    struct Case {
        const char* what;
        std::string event;  // one MUS event at tick 0
        Event midi;
    };
    const std::vector<Case> cases = {
        {"release, channel 0", raw({0x00, 60}), {0, 0x80, 60, 0}},
        {"play with volume", raw({0x10, 0x80 | 60, 100}), {0, 0x90, 60, 100}},
        {"play without volume: 127 before any", raw({0x13, 61}), {0, 0x93, 61, 127}},
        {"a volume above 127 is held at 127", raw({0x10, 0x80 | 60, 200}), {0, 0x90, 60, 127}},
        {"channel 8 stays 8", raw({0x18, 0x80 | 40, 9}), {0, 0x98, 40, 9}},
        {"channel 9 is MIDI 10", raw({0x19, 0x80 | 40, 9}), {0, 0x9A, 40, 9}},
        {"channel 14 is MIDI 15", raw({0x1E, 0x80 | 40, 9}), {0, 0x9F, 40, 9}},
        {"channel 15 is MIDI 9, percussion", raw({0x1F, 0x80 | 36, 90}), {0, 0x99, 36, 90}},
        {"pitch bend centre", raw({0x20, 128}), {0, 0xE0, 0, 64}},
        {"pitch bend lowest", raw({0x20, 0}), {0, 0xE0, 0, 0}},
        {"pitch bend highest", raw({0x20, 255}), {0, 0xE0, 0x40, 127}},
        {"all sounds off", raw({0x30, 10}), {0, 0xB0, 120, 0}},
        {"all notes off", raw({0x30, 11}), {0, 0xB0, 123, 0}},
        {"mono", raw({0x30, 12}), {0, 0xB0, 126, 0}},
        {"poly", raw({0x30, 13}), {0, 0xB0, 127, 0}},
        {"reset all controllers", raw({0x30, 14}), {0, 0xB0, 121, 0}},
        {"instrument", raw({0x40, 0, 30}), {0, 0xC0, 30, 0}},
        {"bank select", raw({0x40, 1, 2}), {0, 0xB0, 0, 2}},
        {"modulation", raw({0x40, 2, 3}), {0, 0xB0, 1, 3}},
        {"volume", raw({0x40, 3, 100}), {0, 0xB0, 7, 100}},
        {"volume above 127", raw({0x40, 3, 130}), {0, 0xB0, 7, 127}},
        {"pan", raw({0x40, 4, 64}), {0, 0xB0, 10, 64}},
        {"expression", raw({0x40, 5, 5}), {0, 0xB0, 11, 5}},
        {"reverb", raw({0x40, 6, 6}), {0, 0xB0, 91, 6}},
        {"chorus", raw({0x40, 7, 7}), {0, 0xB0, 93, 7}},
        {"sustain pedal", raw({0x40, 8, 127}), {0, 0xB0, 64, 127}},
        {"soft pedal", raw({0x40, 9, 1}), {0, 0xB0, 67, 1}},
    };
    for (const Case& c : cases) {
        const MusToMidi converted = mus_to_midi(bytes_of(mus_lump(c.event + raw({0x60}))));
        ASSERT_EQ(converted.cause, "") << c.what;
        EXPECT_EQ(channel_events(converted.midi), std::vector<Event>{c.midi}) << c.what;
    }
}

TEST(MusToMidi, DelaysAndVelocitiesCarryForward) {
    const std::string score = raw({
        0x10, 0x80 | 60, 100,  // play 60 at volume 100, channel 0
        0x9F, 36,              // play 36, channel 15, last: 127 before any volume there
        0x81, 0x00,            // delay 128 (two bytes)
        0x00, 60,              // release 60
        0x10, 62,              // play 62 at channel 0's last volume, 100
        0x11, 0x80 | 64, 50,   // channel 1 at 50
        0x91, 65,              // channel 1 again at 50; last
        10,                    // delay 10
        0x50,                  // measure end: nothing in MIDI; then without delay...
        0x81, 64,              // release 64 on channel 1, last
        2,                     // delay 2
        0x60,                  // score end at 140
    });
    std::uint64_t end = 0;
    const MusToMidi converted = mus_to_midi(bytes_of(mus_lump(score, {0, 135})));
    ASSERT_EQ(converted.cause, "");
    EXPECT_EQ(channel_events(converted.midi, &end), (std::vector<Event>{
                                                        {0, 0x90, 60, 100},
                                                        {0, 0x99, 36, 127},
                                                        {128, 0x80, 60, 0},
                                                        {128, 0x90, 62, 100},
                                                        {128, 0x91, 64, 50},
                                                        {128, 0x91, 65, 50},
                                                        {138, 0x81, 64, 0},
                                                    }));
    EXPECT_EQ(end, 140u);
}

TEST(MusToMidi, RefusesWhatIsNoScoreWithItsCause) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"MIDI" + std::string(12, '\0'), "not MUS music"},
        {"MUS\x1A", "not MUS music"},
        {mus_lump(raw({0x10, 60})), "the score ends before its end event"},
        {mus_lump(raw({0x80, 60})), "the score ends before its end event"},  // a delay due
        {mus_lump(raw({0x70, 1, 0x60})), "event type 7 at byte 16"},
        {mus_lump(raw({0x00, 1, 0x30, 9, 0x60})), "system event 9 at byte 18"},
        {mus_lump(raw({0x40, 10, 1, 0x60})), "controller 10 at byte 16"},
        {"MUS\x1A" + u16le(0) + u16le(400) + std::string(10, '\0'), "its score starts past the end of the data"},
        {mus_lump(raw({0x80, 60, 0x81, 0x80, 0x80, 0x80, 0x00, 0x60})),
         "a score longer than a MIDI file can hold at byte 23"},  // a delay of 2^28 ticks
    };
    for (const auto& [lump, cause] : cases) {
        const MusToMidi converted = mus_to_midi(bytes_of(lump));
        EXPECT_TRUE(converted.midi.empty()) << cause;
        EXPECT_EQ(converted.cause, cause);
    }
}

TEST(MidiToMus, TracksMergeThroughTheTempoMapOntoThe140HzClock) {
    // Track 0: a text, the tempo at 500,000 and from tick 96 on 250,000.
    const std::string conductor =
        raw({0, 0xFF, 0x03, 2, 'h', 'i', 0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 96, 0xFF, 0x51, 3, 0x03, 0xD0, 0x90,
             0, 0xFF, 0x2F, 0});
    // Track 1, 96 ticks a quarter: 60 on at 0 s, off at 0.5 s (tick 96);
    // 62 (same velocity) and percussion 36 at 0.75 s (tick 192, running
    // status for the second); 62 off by velocity 0 at 1 s, where it ends.
    const std::string notes = raw({0, 0x90, 60, 100, 0, 0xA0, 60, 5, 0, 0xB0, 74, 1, 96, 0x80, 60, 64, 96, 0x90, 62,
                                   100, 0, 0x99, 36, 90, 0, 0xB0, 74, 2, 96, 0x90, 62, 0, 0, 0xFF, 0x2F, 0});
    const MidiToMus converted = midi_to_mus(bytes_of(midi_file(1, 96, {conductor, notes})));
    ASSERT_EQ(converted.cause, "");
    const std::string score = raw({
        0x90, 0x80 | 60, 100, 70,  // play 60 at 100, delay 70 (0.5 s)
        0x80, 60, 35,              // release, delay 35 (0.25 s at the new tempo)
        0x10, 62,                  // velocity unchanged on channel 0: no volume
        0x9F, 0x80 | 36, 90, 35,   // percussion on MUS channel 15, delay 35
        0x00, 62,                  // release by velocity 0
        0x60,                      // score end at 1 s
    });
    // One melodic channel; instruments: 0 (channel 0 has no program) and
    // percussion key 36 as 136.
    EXPECT_EQ(text_of(converted.mus), mus_lump(score, {0, 136}, 1));
    EXPECT_EQ(describe_dropped(converted.dropped), "1 text event, 1 key pressure event, 2 controller 74 events");
}

TEST(MidiToMus, ChannelsControllersAndBendMapBack) {
    const std::string track = raw({0, 0xC3, 30,        // program on MIDI 3
                                   0, 0xBA, 7, 90,     // volume on MIDI 10: MUS 9
                                   0, 0xBF, 123, 0,    // all notes off on MIDI 15: MUS 14
                                   0, 0xE9, 0, 96,     // bend on percussion: MUS 15
                                   0, 0xB0, 64, 127,   // sustain
                                   0, 0xD0, 9,         // channel pressure
                                   0, 0xF0, 1, 0xF7,   // system exclusive
                                   70, 0xFF, 0x2F, 0});
    const MidiToMus converted = midi_to_mus(bytes_of(midi_file(0, 70, {track})));
    ASSERT_EQ(converted.cause, "");
    const std::string score = raw({0x43, 0, 30, 0x49, 3, 90, 0x3E, 11, 0x2F, 192, 0xC0, 8, 127, 70, 0x60});
    EXPECT_EQ(text_of(converted.mus), mus_lump(score, {30}, 15));
    EXPECT_EQ(describe_dropped(converted.dropped), "1 channel pressure event, 1 system exclusive event");
}

TEST(MidiToMus, AScoreThatStartsLateBeginsWithAReleaseThatHoldsItsDelay) {
    const std::string track = raw({70, 0x90, 60, 100, 70, 0x80, 60, 0, 0, 0xFF, 0x2F, 0});
    const MidiToMus converted = midi_to_mus(bytes_of(midi_file(0, 70, {track})));
    ASSERT_EQ(converted.cause, "");
    EXPECT_EQ(text_of(converted.mus),
              mus_lump(raw({0x80, 0, 70, 0x90, 0x80 | 60, 100, 70, 0x00, 60, 0x60}), {0}, 1));
    // And back: the note at 70 and its end at 140, as in the source.
    EXPECT_EQ(channel_events(mus_to_midi(converted.mus).midi),
              (std::vector<Event>{{0, 0x80, 0, 0}, {70, 0x90, 60, 100}, {140, 0x80, 60, 0}}));
}

TEST(MidiToMus, RefusesWhatIsNoMidiFileWithItsCause) {
    const std::string end = raw({0, 0xFF, 0x2F, 0});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"RIFF" + std::string(20, '\0'), "not a MIDI file"},
        {"MThd" + be32(6) + be16(0), "not a MIDI file (its header is cut short)"},
        {midi_file(2, 96, {end, end}), "format 2 (tracks that play one after another)"},
        {midi_file(3, 96, {end}), "format 3, which is no MIDI format"},
        {midi_file(1, 96, {}), "no tracks"},
        {midi_file(0, 96, {end}).substr(0, 14 + 8 + 2), "track 1 runs past the end of the file"},
        {midi_file(1, 96, {end, end}).substr(0, 14 + 12), "the file ends before track 2 of 2"},
        {midi_file(0, 96, {raw({0, 60, 100})}), "track 1 holds a data byte where an event's status is due"},
        {midi_file(0, 96, {raw({0, 0x90, 60})}), "an event runs past the end of track 1"},
        {midi_file(0, 96, {raw({0, 0xF4})}), "track 1 holds the status byte 0xF4, which a file cannot hold"},
        {midi_file(0, 0, {end}), "a time division of 0"},
        // One tick a quarter at 16.7 s a quarter: 2^28 - 1 ticks are 142 years.
        {midi_file(0, 1, {raw({0, 0xFF, 0x51, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 1}) + end}),
         "a score longer than MUS music can hold"},
    };
    for (const auto& [file, cause] : cases) {
        const MidiToMus converted = midi_to_mus(bytes_of(file));
        EXPECT_TRUE(converted.mus.empty()) << cause;
        EXPECT_EQ(converted.cause, cause);
        // The file itself reads; only its length is more than MUS holds.
        const bool too_long = cause == "a score longer than MUS music can hold";
        EXPECT_EQ(read_midi_file(bytes_of(file)).cause, too_long ? "" : cause);
    }
}

}  // namespace
