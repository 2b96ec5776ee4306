// The two music conversions: MUS events to MIDI channel events and back,
// with the 140 Hz clock on the MUS side and MIDI's tempo map on the other.
#include "common/mus_midi.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

#include "common/failure.h"
#include "common/little_endian.h"
#include "common/midi_file.h"

namespace wad {

namespace {

constexpr std::uint32_t kMusTicksPerSecond = 140;
constexpr std::uint16_t kMidiDivision = 70;       // ticks a quarter note
constexpr std::uint32_t kMidiTempo = 500000;      // microseconds a quarter note: 140 ticks a second
constexpr std::size_t kMusHeaderSize = 16;
constexpr std::uint8_t kMusPercussion = 15;
constexpr std::uint8_t kMidiPercussion = 9;
// The longest score either way: the most a MIDI delta time can say (four
// bytes of seven bits), about 22 days at 140 Hz.
constexpr std::uint64_t kMaxTicks = 0x0FFFFFFF;

// MUS controllers 1-9 and system events 10-14, as MIDI controller numbers.
constexpr std::array<std::uint8_t, 15> kMidiController = {0, 0, 1, 7, 10, 11, 91, 93, 64, 67,
                                                          120, 123, 126, 127, 121};

// The values are the three type bits of a MUS event byte, which sit above the four channel bits
// and below the flag for a following delay.
enum MusEvent : std::uint8_t {
    release_note = 0,
    play_note = 1,
    pitch_bend = 2,
    system_event = 3,
    controller = 4,
    measure_end = 5,
    score_end = 6,
};

// Percussion is channel 15 in MUS and 9 in MIDI, so melodic channels from 9 up shift by one to
// leave 9 free: 8 stays 8, 9 becomes 10 and 14 becomes 15.
std::uint8_t midi_channel(std::uint8_t mus) {
    if (mus == kMusPercussion) return kMidiPercussion;
    return mus < 9 ? mus : static_cast<std::uint8_t>(mus + 1);
}

// The exact inverse of midi_channel. A melodic result lies between 0 and 14, which midi_to_mus
// relies on when it indexes programmed.
std::uint8_t mus_channel(std::uint8_t midi) {
    if (midi == kMidiPercussion) return kMusPercussion;
    return midi < 9 ? midi : static_cast<std::uint8_t>(midi - 1);
}

// Leaves kind at its default, channel, which is what makes write_midi_file write the status and
// data bytes.
MidiEvent channel_event(std::uint64_t tick, std::uint8_t status, std::uint8_t data1, std::uint8_t data2 = 0) {
    MidiEvent event;
    event.tick = tick;
    event.status = status;
    event.data1 = data1;
    event.data2 = data2;
    return event;
}

// Reads the MUS score into MIDI events; the cause on failure.
class MusScoreReader {
public:
    // A channel plays at full volume, 127, until one of its notes gives a volume.
    explicit MusScoreReader(std::span<const std::uint8_t> mus) : mus_(mus) { volumes_.fill(127); }

    std::string read(std::size_t start, std::vector<MidiEvent>& events, std::uint64_t& end_tick) {
        at_ = start;
        std::uint64_t tick = 0;
        for (;;) {
            // Remembered so that a failure names the byte where the event began, not the one where
            // reading stopped.
            const std::size_t event_at = at_;
            std::uint8_t byte = 0;
            if (!next(byte)) return ends_early();
            // The high bit says that a delay follows this event's data. Without it the next event
            // falls on the same tick.
            const bool last = byte & 0x80;
            const std::uint8_t type = (byte >> 4) & 7;
            const std::uint8_t channel = midi_channel(byte & 15);
            std::uint8_t a = 0, b = 0;
            switch (type) {
                case release_note:
                    if (!next(a)) return ends_early();
                    events.push_back(channel_event(tick, 0x80 | channel, a & 0x7F, 0));
                    break;
                case play_note:
                    if (!next(a)) return ends_early();
                    // A set high bit on the key means a volume byte follows. Otherwise the note
                    // reuses the last volume of its channel, which MIDI needs spelled out in each
                    // note-on.
                    if (a & 0x80) {
                        if (!next(b)) return ends_early();
                        // Indexed by the MUS channel, not the converted one. The write and the
                        // read below must use the same numbering.
                        volumes_[byte & 15] = std::min<std::uint8_t>(b, 127);
                    }
                    events.push_back(channel_event(tick, 0x90 | channel, a & 0x7F, volumes_[byte & 15]));
                    break;
                case pitch_bend: {
                    if (!next(a)) return ends_early();
                    const unsigned bend = a * 64u;  // 128 is the centre, 8192 in MIDI
                    // MIDI takes the low seven bits first. The centre, 128, becomes 8192 and goes
                    // out as 0 and 64.
                    events.push_back(channel_event(tick, 0xE0 | channel, bend & 0x7F, (bend >> 7) & 0x7F));
                    break;
                }
                case system_event:
                    if (!next(a)) return ends_early();
                    // Keeps the index inside kMidiController and refuses numbers 1 to 9, which
                    // need a value byte that system events do not carry.
                    if (a < 10 || a > 14) return format_text("system event %u at byte %zu", a, event_at);
                    events.push_back(channel_event(tick, 0xB0 | channel, kMidiController[a], 0));
                    break;
                case controller:
                    if (!next(a) || !next(b)) return ends_early();
                    b = std::min<std::uint8_t>(b, 127);
                    // Controller 0 is the instrument change, which in MIDI is a program change
                    // with its own status. The zero at the start of kMidiController is therefore
                    // not used here.
                    if (a == 0) events.push_back(channel_event(tick, 0xC0 | channel, b));
                    else if (a <= 9) events.push_back(channel_event(tick, 0xB0 | channel, kMidiController[a], b));
                    else return format_text("controller %u at byte %zu", a, event_at);
                    break;
                case measure_end: break;
                // Returns before the delay is looked at, so the end falls on the tick of the event
                // itself.
                case score_end: end_tick = tick; return {};
                default: return format_text("event type %u at byte %zu", type, event_at);
            }
            if (last) {
                std::uint64_t delay = 0;
                for (int i = 0;; ++i) {
                    // Eight groups of seven bits are 56 bits, so neither delay nor the sum with
                    // tick can overflow before the check against kMaxTicks.
                    if (i == 8) return format_text("a delay of more than 8 bytes at byte %zu", at_);
                    if (!next(a)) return ends_early();
                    delay = (delay << 7) | (a & 0x7F);
                    if (!(a & 0x80)) break;
                }
                tick += delay;
                // Since the total is bounded, each delta between two events also fits the four
                // bytes a MIDI file allows.
                if (tick > kMaxTicks) return format_text("a score longer than a MIDI file can hold at byte %zu", at_);
            }
        }
    }

private:
    bool next(std::uint8_t& byte) {
        if (at_ >= mus_.size()) return false;
        byte = mus_[at_++];
        return true;
    }
    static std::string ends_early() { return "the score ends before its end event"; }

    std::span<const std::uint8_t> mus_;
    std::size_t at_ = 0;
    std::array<std::uint8_t, 16> volumes_{};
};

// Writes MUS events in time order, each delay after the event before it.
class MusScoreWriter {
public:
    // Calls must come in time order. The delay is stored after the earlier event, so each call may
    // still alter the one before it.
    void event(std::uint64_t tick, std::uint8_t type, std::uint8_t channel, std::initializer_list<std::uint8_t> data) {
        if (!any_ && tick > 0) {
            // A delay needs an event before it: a release of a key that no
            // note holds, which changes nothing.
            put(0, release_note, channel, {0});
        }
        put(tick, type, channel, data);
        // Percussion and the end event do not count towards the primary channels. With melodic
        // events on channels 0 and 3 the count is 4, because it follows the highest channel, not
        // how many are in use.
        if (channel != kMusPercussion && type != score_end) highest_melodic_ = std::max<int>(highest_melodic_, channel);
    }

    std::vector<std::uint8_t>& score() { return score_; }
    int primary_channels() const { return highest_melodic_ + 1; }

private:
    void put(std::uint64_t tick, std::uint8_t type, std::uint8_t channel, std::initializer_list<std::uint8_t> data) {
        if (any_ && tick > tick_) {
            // Only now is it known that time passes after the previous event, so its first byte
            // gets the delay flag and the delay is appended right behind its data.
            score_[last_at_] |= 0x80;
            put_quantity(score_, tick - tick_);
        }
        tick_ = std::max(tick_, tick);
        any_ = true;
        // An index, not a pointer, because the vector may reallocate as the score grows.
        last_at_ = score_.size();
        score_.push_back(static_cast<std::uint8_t>((type << 4) | channel));
        score_.insert(score_.end(), data.begin(), data.end());
    }

    std::vector<std::uint8_t> score_;
    std::uint64_t tick_ = 0;
    std::size_t last_at_ = 0;
    bool any_ = false;
    int highest_melodic_ = -1;
};

// Keeps one entry for each name in order of first appearance, which is also the order
// describe_dropped lists them in.
void count_dropped(std::vector<DroppedEvents>& dropped, const std::string& what) {
    for (DroppedEvents& item : dropped) {
        if (item.what == what) {
            ++item.count;
            return;
        }
    }
    dropped.push_back({what, 1});
}

std::string meta_name(std::uint8_t type) {
    if (type == 0x00) return "sequence number";
    if (type >= 0x01 && type <= 0x0F) return "text";
    if (type == 0x20) return "channel prefix";
    if (type == 0x21) return "port";
    if (type == 0x54) return "SMPTE offset";
    if (type == 0x58) return "time signature";
    if (type == 0x59) return "key signature";
    if (type == 0x7F) return "sequencer-specific";
    // Also reached by a tempo event shorter than three bytes, which the MIDI reader passes on as
    // type 0x51.
    return format_text("meta 0x%02X", type);
}

// The MUS controller (1-9) or system event (10-14) of a MIDI controller; 0
// for one MUS cannot hold.
std::uint8_t mus_controller(std::uint8_t midi) {
    // Starts at 1 because entry 0 is a placeholder that holds the same 0 as entry 1. MIDI
    // controller 0 thus maps to MUS controller 1, and a result of 0 can mean no match.
    for (std::uint8_t mus = 1; mus < kMidiController.size(); ++mus)
        if (kMidiController[mus] == midi) return mus;
    return 0;
}

// The pointer refers into the tracks of the MidiFile being converted, which must stay alive and
// unchanged while these entries are used.
struct TimedEvent {
    std::uint64_t tick;
    std::size_t track;
    const MidiEvent* event;
};

// Microseconds from the start through the tempo map, and the nearest MUS tick.
class TempoClock {
public:
    // SMPTE divisions count ticks per second, so a fixed 1000000 microseconds per division gives
    // real time with the same arithmetic, and tempo events are ignored.
    TempoClock(const MidiFile& file) : division_(file.division), tempo_(file.smpte ? 1000000 : kMidiTempo),
                                        follows_tempo_(!file.smpte) {}

    // Advances the clock, so ticks must not decrease from call to call. At division 480 and tempo
    // 500000, tick 480 is 500000 microseconds, which gives MUS tick 70.
    std::uint64_t mus_tick_at(std::uint64_t tick) {
        const std::uint64_t ticks = tick - tick_;
        // Whole microseconds and the remainder in parts of a tick, so no
        // error builds up over a long score.
        const std::uint64_t scaled = ticks * tempo_ + remainder_;
        microseconds_ += scaled / division_;
        // Counted in parts of 1/division microsecond. The division does not change, so the
        // remainder stays valid across a tempo change.
        remainder_ = scaled % division_;
        tick_ = tick;
        // Adding half of the divisor rounds to the nearest tick. Rounding applies to the total and
        // is not fed back, so it does not accumulate.
        return (microseconds_ * kMusTicksPerSecond + 500000) / 1000000;
    }
    // Takes effect from the last tick passed to mus_tick_at, so the clock must first be moved to
    // the tempo event's own tick. A tempo of 0 leaves the old one in force.
    void set_tempo(std::uint32_t tempo) {
        if (follows_tempo_ && tempo > 0) tempo_ = tempo;
    }

private:
    std::uint64_t division_;
    std::uint64_t tempo_;
    bool follows_tempo_;
    std::uint64_t tick_ = 0;
    std::uint64_t microseconds_ = 0;
    std::uint64_t remainder_ = 0;
};

}  // namespace

bool looks_like_mus(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "MUS\x1A", 4) == 0;
}

MusToMidi mus_to_midi(std::span<const std::uint8_t> mus) {
    MusToMidi result;
    if (!looks_like_mus(mus) || mus.size() < kMusHeaderSize) {
        result.cause = "not MUS music";
        return result;
    }
    // The score is read from its start to its end event; the length the
    // header gives is not needed for that.
    const std::size_t start = le::u16(mus.data() + 6);
    // A start exactly at the end passes here, and the score reader then reports that the score
    // ends early.
    if (start > mus.size()) {
        result.cause = "its score starts past the end of the data";
        return result;
    }
    std::vector<MidiEvent> events;
    MidiEvent tempo;
    tempo.kind = MidiEvent::Kind::tempo;
    tempo.tempo = kMidiTempo;
    // Goes first, at tick 0, so that 70 ticks last half a second and each MUS tick becomes one
    // MIDI tick without scaling.
    events.push_back(tempo);
    std::uint64_t end_tick = 0;
    const std::string cause = MusScoreReader(mus).read(start, events, end_tick);
    if (!cause.empty()) {
        result.cause = cause;
        return result;
    }
    result.midi = write_midi_file(kMidiDivision, events, end_tick);
    return result;
}

MidiToMus midi_to_mus(std::span<const std::uint8_t> midi) {
    MidiToMus result;
    MidiReading reading = read_midi_file(midi);
    if (!reading.file) {
        result.cause = reading.cause;
        return result;
    }
    const MidiFile& file = *reading.file;

    // All tracks merged in time; at one tick, by track, then in track order.
    std::vector<TimedEvent> timed;
    std::uint64_t end = 0;
    for (std::size_t track = 0; track < file.tracks.size(); ++track) {
        for (const MidiEvent& event : file.tracks[track]) timed.push_back({event.tick, track, &event});
        // Ticks never decrease within a track, so its last event, usually the end of track, gives
        // its length. The longest track sets the end of the score.
        if (!file.tracks[track].empty()) end = std::max(end, file.tracks[track].back().tick);
    }
    // Stability keeps events of one track and tick in file order, for example a program change
    // ahead of the note it applies to.
    std::stable_sort(timed.begin(), timed.end(), [](const TimedEvent& a, const TimedEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
    });

    TempoClock clock(file);
    MusScoreWriter writer;
    std::array<int, 16> velocity;  // the last note-on volume written on each MUS channel; -1 for none
    velocity.fill(-1);
    std::array<bool, 15> programmed{};
    // The set drops duplicates and keeps the numbers ascending, so its size and order can be used
    // directly for the list in the header.
    std::set<std::uint16_t> instruments;
    for (const TimedEvent& item : timed) {
        const MidiEvent& event = *item.event;
        // Runs for every event, even those then dropped, so that a tempo change starts at its own
        // tick.
        const std::uint64_t tick = clock.mus_tick_at(item.tick);
        if (tick > kMaxTicks) {
            result.cause = "a score longer than MUS music can hold";
            return result;
        }
        switch (event.kind) {
            case MidiEvent::Kind::tempo: clock.set_tempo(event.tempo); continue;
            case MidiEvent::Kind::end_of_track: continue;
            case MidiEvent::Kind::other_meta: count_dropped(result.dropped, meta_name(event.data1)); continue;
            case MidiEvent::Kind::sysex: count_dropped(result.dropped, "system exclusive"); continue;
            case MidiEvent::Kind::channel: break;
        }
        const std::uint8_t channel = mus_channel(event.status & 15);
        switch (event.status >> 4) {
            case 0x9:
                if (event.data2 != 0) {
                    if (channel == kMusPercussion) {
                        // Percussion sounds are listed by key with 100 added: key 38 is entered as
                        // 138. Melodic entries stay at 127 or below.
                        instruments.insert(static_cast<std::uint16_t>(100 + event.data1));
                    } else if (!programmed[channel]) {
                        programmed[channel] = true;
                        // A note before any program change on its channel plays instrument 0, so
                        // that number must be listed although no event names it.
                        instruments.insert(0);
                    }
                    // An unchanged volume is left out, which saves a byte, since a MUS reader
                    // remembers the last one for each channel.
                    if (velocity[channel] == event.data2) {
                        writer.event(tick, play_note, channel, {event.data1});
                    } else {
                        velocity[channel] = event.data2;
                        writer.event(tick, play_note, channel, {static_cast<std::uint8_t>(event.data1 | 0x80), event.data2});
                    }
                    break;
                }
                [[fallthrough]];  // a note-on of velocity 0 releases the key
            case 0x8: writer.event(tick, release_note, channel, {event.data1}); break;
            case 0xA: count_dropped(result.dropped, "key pressure"); break;
            case 0xB: {
                const std::uint8_t mus = mus_controller(event.data1);
                if (mus == 0) count_dropped(result.dropped, format_text("controller %u", event.data1));
                else if (mus < 10) writer.event(tick, controller, channel, {mus, event.data2});
                else writer.event(tick, system_event, channel, {mus});
                break;
            }
            case 0xC:
                // A percussion channel's program does not enter the list, because its sounds are
                // listed by key. The change itself is still written below.
                if (channel != kMusPercussion) {
                    programmed[channel] = true;
                    instruments.insert(event.data1);
                }
                writer.event(tick, controller, channel, {0, event.data1});
                break;
            case 0xD: count_dropped(result.dropped, "channel pressure"); break;
            case 0xE: {
                const unsigned bend = event.data1 | (event.data2 << 7);
                // MIDI's 14 bits shrink to 8 by dropping the lowest six, so small bends may merge.
                // Data bytes 0 and 64 give 8192, which becomes 128, the MUS centre.
                writer.event(tick, pitch_bend, channel, {static_cast<std::uint8_t>(bend >> 6)});
                break;
            }
        }
    }
    // No event lies after end, so the clock still moves forward only. Silence after the last
    // written event is kept as the delay before the score end.
    const std::uint64_t end_tick = clock.mus_tick_at(end);
    if (end_tick > kMaxTicks) {
        result.cause = "a score longer than MUS music can hold";
        return result;
    }
    // Must come last, as it completes the score and may add the final delay. Channel 0 here is a
    // filler and does not affect the primary channel count.
    writer.event(end_tick, score_end, 0, {});

    const std::vector<std::uint8_t>& score = writer.score();
    // The score begins right after the instrument list of two bytes an entry, so three instruments
    // put it at 16 + 6 = 22.
    const std::size_t start = kMusHeaderSize + 2 * instruments.size();
    result.mus.resize(start);
    // Valid only until the score is appended, because that insert may move the buffer. All header
    // and instrument writes come before it.
    std::uint8_t* header = result.mus.data();
    std::memcpy(header, "MUS\x1A", 4);
    // A score longer than the 16-bit length field can say is written whole,
    // its length held at 65,535; the caller warns of the size.
    le::put16(header + 4, static_cast<std::uint16_t>(std::min<std::size_t>(score.size(), 0xFFFF)));
    le::put16(header + 6, static_cast<std::uint16_t>(start));
    le::put16(header + 8, static_cast<std::uint16_t>(writer.primary_channels()));
    le::put16(header + 10, 0);
    le::put16(header + 12, static_cast<std::uint16_t>(instruments.size()));
    le::put16(header + 14, 0);
    std::size_t at = kMusHeaderSize;
    for (const std::uint16_t instrument : instruments) {
        le::put16(header + at, instrument);
        at += 2;
    }
    result.mus.insert(result.mus.end(), score.begin(), score.end());
    return result;
}

// Joins the entries with commas, as in "3 text events, 1 port event". Returns an empty string when
// nothing was dropped.
std::string describe_dropped(const std::vector<DroppedEvents>& dropped) {
    std::string text;
    for (const DroppedEvents& item : dropped) {
        if (!text.empty()) text += ", ";
        text += format_text("%llu %s event%s", static_cast<unsigned long long>(item.count), item.what.c_str(),
                            item.count == 1 ? "" : "s");
    }
    return text;
}

}  // namespace wad
