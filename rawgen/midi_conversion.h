// The MIDI converter: a standard MIDI file (.MID or .MIDI) becomes the raw
// entry file of a music entry: by default its own bytes, unchanged and not
// padded (engines play MIDI music entries as they are); with rawgen's -m
// the MUS score for the original engine, padded to a multiple of 4 bytes.
#pragma once

#include <cstdint>
#include <span>

#include "rawgen/converters.h"

namespace wad::rawgen {

// Refused with "Can't convert FILE: cause." when the file is no MIDI file
// that can be read (not a MIDI file, format 2, a track that runs past the
// file's end, no tracks, ...). To MUS, what MUS cannot hold is named before
// "Wrote", and so is a result larger than the original engine takes.
ConversionResult convert_midi(std::span<const std::uint8_t> midi, const ConversionContext& context);

}  // namespace wad::rawgen
