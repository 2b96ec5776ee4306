// DOOM's MUS music and standard MIDI files, both ways. MUS plays at 140
// ticks a second on channels 0-14 (melodic) and 15 (percussion); a MIDI
// file made from it runs 70 ticks a quarter note at 500,000 microseconds a
// quarter, which is the same clock. Channels map one to one: MUS 0-8 are
// MIDI 0-8, MUS 9-14 are MIDI 10-15, MUS 15 is MIDI 9 (percussion).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace wad {

// True when the bytes begin with the MUS signature ("MUS" and 0x1A).
bool looks_like_mus(std::span<const std::uint8_t> bytes);

struct MusToMidi {
    std::vector<std::uint8_t> midi;  // empty when the MUS data cannot be read
    std::string cause;               // why, for example "not MUS music" or "event type 7 at byte 40"
};

// The MIDI file that plays the MUS score: each note-on with the volume it
// carries or the channel's last one (127 before any), controllers, pitch
// bend and system events mapped to their MIDI counterparts, end of track at
// the score's end.
MusToMidi mus_to_midi(std::span<const std::uint8_t> mus);

struct DroppedEvents {
    std::string what;  // "key pressure", "controller 74", ...
    std::uint64_t count = 0;
};

struct MidiToMus {
    std::vector<std::uint8_t> mus;      // empty when the MIDI file cannot be read
    std::string cause;                  // why ("format 2 (...)", "no tracks", ...)
    std::vector<DroppedEvents> dropped; // what MUS cannot hold, in order of first meeting
};

// The MUS score of a MIDI file of format 0 or 1: every track merged, each
// event's time through the tempo map rounded to the nearest 140 Hz tick,
// channels mapped back, velocities written only where they change on their
// channel, the score ending where the last track ends.
MidiToMus midi_to_mus(std::span<const std::uint8_t> midi);

// "3 key pressure events, 1 controller 74 event" for the notes of a conversion.
std::string describe_dropped(const std::vector<DroppedEvents>& dropped);

}  // namespace wad
