// Checks a MIDI file by its chunks and events, and gives it back unchanged
// or as MUS, with a note of what MUS could not hold.
#include "rawgen/midi_conversion.h"

#include <vector>

#include "common/failure.h"
#include "common/midi_file.h"
#include "common/mus_midi.h"
#include "rawgen/padding.h"

namespace wad::rawgen {

namespace {

constexpr std::size_t kMaxOriginalMus = 65535;  // the most the original engine's music player takes

ConversionResult refused(const std::string& file_name, const std::string& cause) {
    ConversionResult result;
    result.lines.push_back(ConversionLine{0, format_text("Can't convert %s: %s.\n", file_name.c_str(), cause.c_str())});
    return result;
}

}  // namespace

ConversionResult convert_midi(std::span<const std::uint8_t> midi, const ConversionContext& context) {
    ConversionResult result;
    std::string notes;
    if (!context.midi_to_mus) {
        const MidiReading reading = read_midi_file(midi);
        if (!reading.file) return refused(context.file_name, reading.cause);
        result.data.assign(midi.begin(), midi.end());
    } else {
        MidiToMus converted = midi_to_mus(midi);
        if (converted.mus.empty()) return refused(context.file_name, converted.cause);
        if (!converted.dropped.empty())
            notes += format_text("Dropped what MUS cannot hold: %s. ", describe_dropped(converted.dropped).c_str());
        if (converted.mus.size() > kMaxOriginalMus) notes += "Warning MUS data exceeds 65,535 bytes. ";
        result.data = std::move(converted.mus);
        pad_to_four(result.data);
    }
    result.converted = true;
    result.closing = format_text("%sWrote %ld bytes.\n", notes.c_str(), static_cast<long>(result.data.size()));
    return result;
}

}  // namespace wad::rawgen
