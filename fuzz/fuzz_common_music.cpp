// The music codecs on the fuzzer's bytes, read as MUS and as MIDI: a MIDI
// file made from MUS must read as a MIDI file, and MUS made from MIDI must
// convert back to MIDI.
#include <span>

#include "common/midi_file.h"
#include "common/mus_midi.h"

using namespace wad;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const MusToMidi midi = mus_to_midi(bytes);
    if (!midi.midi.empty() && !read_midi_file(midi.midi).file) __builtin_trap();
    const MidiToMus mus = midi_to_mus(bytes);
    if (!mus.mus.empty() && mus_to_midi(mus.mus).midi.empty()) __builtin_trap();
    return 0;
}
