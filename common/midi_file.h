// Standard MIDI files: reading one into its tracks' events (format 0 or 1),
// with the cause when it cannot be read, and writing a one-track file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wad {

// True when the bytes begin as a standard MIDI file does ("MThd").
bool looks_like_midi(std::span<const std::uint8_t> bytes);

struct MidiEvent {
    enum class Kind : std::uint8_t {
        channel,      // status 0x80-0xEF with its data bytes
        tempo,        // meta 0x51: microseconds per quarter note
        end_of_track, // meta 0x2F
        other_meta,   // any other meta event (texts, time and key signatures)
        sysex,        // 0xF0 or 0xF7 with its data
    };
    std::uint64_t tick = 0;  // from the start of its track
    Kind kind = Kind::channel;
    std::uint8_t status = 0;  // channel events: the whole status byte
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint32_t tempo = 0;  // tempo events
};

struct MidiFile {
    int format = 0;
    // Ticks per quarter note; for SMPTE timing (the header's top bit set),
    // ticks per second, and tempo events do not apply.
    std::uint32_t division = 0;
    bool smpte = false;
    std::vector<std::vector<MidiEvent>> tracks;
};

struct MidiReading {
    std::optional<MidiFile> file;
    std::string cause;  // why there is no file: "not a MIDI file", "format 2 (...)", ...
};

// Reads the header and every track; a file of format 2, with no tracks, or
// with a track that runs past the file's end or an event that runs past its
// track is no file, with the cause.
MidiReading read_midi_file(std::span<const std::uint8_t> bytes);

// Appends a variable-length quantity (7 bits a byte, the high bit set on all
// but the last), the form of MIDI delta times and of MUS delays alike.
void put_quantity(std::vector<std::uint8_t>& out, std::uint64_t value);

// One track's events (only channel events and tempo are written, in order,
// each with its full status byte), then end of track at end_tick.
std::vector<std::uint8_t> write_midi_file(std::uint16_t division, const std::vector<MidiEvent>& events,
                                          std::uint64_t end_tick);

}  // namespace wad
