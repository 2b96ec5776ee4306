// Reads standard MIDI files by their chunks and events, running status
// included, and writes the one-track files that MUS music becomes.
#include "common/midi_file.h"

#include <cstring>

#include "common/failure.h"

namespace wad {

namespace {

// Assembles the value from single bytes, so host byte order and alignment do not matter. The
// caller must already know that four bytes are there.
std::uint32_t be32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}
std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// Data bytes a channel message carries after its status.
int channel_data_bytes(std::uint8_t status) {
    const int type = status >> 4;
    return type == 0xC || type == 0xD ? 1 : 2;
}

// Reads one track's events; the cause on failure, empty on success.
class TrackReader {
public:
    // Keeps a view of the caller's bytes, which must outlive the reader. The number serves only to
    // name the track in failure messages.
    TrackReader(std::span<const std::uint8_t> data, int number) : data_(data), number_(number) {}

    // Walks delta, status and data until the end-of-track event or the last byte. Events are
    // appended as they are decoded, so after a failure the vector may hold the part already read.
    std::string read(std::vector<MidiEvent>& events) {
        std::uint64_t tick = 0;
        // Zero stands for no status to repeat, which cannot clash with a real one because every
        // status byte has its high bit set.
        std::uint8_t running = 0;
        while (at_ < data_.size()) {
            std::uint32_t delta = 0;
            if (!quantity(delta)) return past_end();
            // Deltas add up to an absolute tick, kept in 64 bits because many four-byte deltas can
            // together exceed 32.
            tick += delta;
            if (at_ >= data_.size()) return past_end();
            MidiEvent event;
            event.tick = tick;
            std::uint8_t first = data_[at_];
            // A byte below 0x80 is already the first data byte under running status, so at_ stays
            // on it. After 90 3C 40, the bytes 00 3E 40 read as another 0x90 event at the same
            // tick.
            if (first < 0x80) {
                if (running == 0) return format_text("track %d holds a data byte where an event's status is due", number_);
                first = running;
            } else {
                ++at_;
            }
            if (first < 0xF0) {
                running = first;
                const int count = channel_data_bytes(first);
                // Both data bytes are checked before either is read, since a repeated status may
                // be followed by too few.
                if (at_ + static_cast<std::size_t>(count) > data_.size()) return past_end();
                event.status = first;
                event.data1 = data_[at_] & 0x7F;
                event.data2 = count == 2 ? data_[at_ + 1] & 0x7F : 0;
                at_ += static_cast<std::size_t>(count);
                events.push_back(event);
                continue;
            }
            // System messages cancel running status.
            running = 0;
            if (first == 0xFF) {
                if (at_ >= data_.size()) return past_end();
                const std::uint8_t type = data_[at_++];
                std::uint32_t length = 0;
                // The quantity has to be read first because it moves at_. That leaves at_ no
                // greater than the size, so the subtraction cannot wrap, whereas at_ + length
                // could on a narrow size_t.
                if (!quantity(length) || data_.size() - at_ < length) return past_end();
                const std::uint8_t* body = data_.data() + at_;
                at_ += length;
                if (type == 0x2F) {
                    event.kind = MidiEvent::Kind::end_of_track;
                    events.push_back(event);
                    return {};  // what follows the end of the track is not read
                }
                // Three bytes make the tempo: 07 A1 20 is 500000. A shorter 0x51 event falls
                // through to other_meta with its type kept in data1, so body is not read past its
                // length.
                if (type == 0x51 && length >= 3) {
                    event.kind = MidiEvent::Kind::tempo;
                    event.tempo = (static_cast<std::uint32_t>(body[0]) << 16) | (body[1] << 8) | body[2];
                } else {
                    event.kind = MidiEvent::Kind::other_meta;
                    event.data1 = type;
                }
                events.push_back(event);
            } else if (first == 0xF0 || first == 0xF7) {
                std::uint32_t length = 0;
                if (!quantity(length) || data_.size() - at_ < length) return past_end();
                at_ += length;
                event.kind = MidiEvent::Kind::sysex;
                events.push_back(event);
            } else {
                return format_text("track %d holds the status byte 0x%02X, which a file cannot hold", number_, first);
            }
        }
        // Running out of bytes exactly between events counts as success, so a track without an
        // end-of-track event is accepted.
        return {};
    }

private:
    // A variable-length quantity of at most four bytes.
    bool quantity(std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (at_ >= data_.size()) return false;
            const std::uint8_t byte = data_[at_++];
            value = (value << 7) | (byte & 0x7F);
            if (!(byte & 0x80)) return true;
        }
        return false;
    }
    std::string past_end() const { return format_text("an event runs past the end of track %d", number_); }

    std::span<const std::uint8_t> data_;
    int number_;
    std::size_t at_ = 0;
};

void put_be32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

void put_quantity(std::vector<std::uint8_t>& out, std::uint64_t value) {
    // Ten groups of seven bits cover all 64 bits of the value.
    std::uint8_t groups[10];
    int count = 0;
    // Groups come out lowest first and are then written in reverse. For 200 they are 0x48 and 1,
    // written as 81 48. The body runs once even for 0, which therefore takes one zero byte.
    do {
        groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && count < 10);
    while (count > 1) out.push_back(static_cast<std::uint8_t>(groups[--count] | 0x80));
    out.push_back(groups[0]);
}

bool looks_like_midi(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "MThd", 4) == 0;
}

MidiReading read_midi_file(std::span<const std::uint8_t> bytes) {
    MidiReading reading;
    if (!looks_like_midi(bytes) || bytes.size() < 8) {
        reading.cause = "not a MIDI file";
        return reading;
    }
    const std::uint32_t header_length = be32(bytes.data() + 4);
    // The six bytes of format, track count and division must exist before they are read below. A
    // longer header is accepted, and its extra bytes are skipped when the chunk walk starts.
    if (header_length < 6 || bytes.size() - 8 < header_length) {
        reading.cause = "not a MIDI file (its header is cut short)";
        return reading;
    }
    MidiFile file;
    file.format = be16(bytes.data() + 8);
    const int track_count = be16(bytes.data() + 10);
    const std::uint16_t division = be16(bytes.data() + 12);
    if (file.format == 2) {
        reading.cause = "format 2 (tracks that play one after another)";
        return reading;
    }
    if (file.format > 2) {
        reading.cause = format_text("format %d, which is no MIDI format", file.format);
        return reading;
    }
    if (track_count == 0) {
        reading.cause = "no tracks";
        return reading;
    }
    if (division & 0x8000) {
        // SMPTE: frames per second (negative, in the high byte) by ticks per frame.
        const int frames = 256 - (division >> 8);
        file.smpte = true;
        file.division = static_cast<std::uint32_t>(frames * (division & 0xFF));
    } else {
        file.division = division;
    }
    // Later time conversion divides by this value, so zero is refused here, including an SMPTE
    // division with zero ticks per frame.
    if (file.division == 0) {
        reading.cause = "a time division of 0";
        return reading;
    }
    std::size_t at = 8 + header_length;
    // Counts the tracks stored, not the chunks passed, so an unknown chunk does not use up one of
    // the tracks the header promised.
    while (static_cast<int>(file.tracks.size()) < track_count) {
        const int number = static_cast<int>(file.tracks.size()) + 1;
        // The header and chunk length checks keep at no greater than the file size, so this
        // subtraction cannot wrap.
        if (bytes.size() - at < 8) {
            reading.cause = format_text("the file ends before track %d of %d", number, track_count);
            return reading;
        }
        const std::uint32_t length = be32(bytes.data() + at + 4);
        const bool is_track = std::memcmp(bytes.data() + at, "MTrk", 4) == 0;
        at += 8;
        if (bytes.size() - at < length) {
            if (is_track) reading.cause = format_text("track %d runs past the end of the file", number);
            else reading.cause = format_text("a chunk before track %d runs past the end of the file", number);
            return reading;
        }
        if (is_track) {
            std::vector<MidiEvent> events;
            // The subspan confines the reader to its own chunk, so a bad event cannot run on into
            // the next track.
            const std::string cause = TrackReader(bytes.subspan(at, length), number).read(events);
            if (!cause.empty()) {
                reading.cause = cause;
                return reading;
            }
            file.tracks.push_back(std::move(events));
        }
        // Chunks of other types are passed over, as readers must.
        at += length;
    }
    // The file is set only after every promised track has been read, so a result never carries
    // both a file and a cause.
    reading.file = std::move(file);
    return reading;
}

std::vector<std::uint8_t> write_midi_file(std::uint16_t division, const std::vector<MidiEvent>& events,
                                          std::uint64_t end_tick) {
    std::vector<std::uint8_t> track;
    std::uint64_t tick = 0;
    for (const MidiEvent& event : events) {
        // Events must come in order of tick, since the difference is unsigned and would wrap if
        // one went backwards.
        put_quantity(track, event.tick - tick);
        tick = event.tick;
        if (event.kind == MidiEvent::Kind::tempo) {
            track.insert(track.end(), {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(event.tempo >> 16),
                                       static_cast<std::uint8_t>(event.tempo >> 8),
                                       static_cast<std::uint8_t>(event.tempo)});
        } else if (event.kind == MidiEvent::Kind::channel) {
            track.push_back(event.status);
            track.push_back(event.data1);
            if (channel_data_bytes(event.status) == 2) track.push_back(event.data2);
        }
    }
    // An end_tick at or before the last event puts the end of the track right after that event,
    // with a delta of 0.
    put_quantity(track, end_tick > tick ? end_tick - tick : 0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});

    // The fixed part of the header says six bytes follow, format 0 and one track. The division
    // completes it.
    std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
    out.push_back(static_cast<std::uint8_t>(division >> 8));
    out.push_back(static_cast<std::uint8_t>(division));
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    // The chunk length precedes its data, which is why the track is built in its own buffer first.
    put_be32(out, static_cast<std::uint32_t>(track.size()));
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

}  // namespace wad
