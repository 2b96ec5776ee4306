// The converters of raw entry files, as a library any program may call: each
// turns the bytes of one input file (PCX, PNG, WAV, MAP text, MUS, MIDI,
// texture text or PNAMES text) into the
// bytes of its raw entry file and the console text of the conversion. They
// open no file, print nothing and share nothing, so they may run on any
// thread; the caller reads the input, creates the output and shows the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/doom_picture.h"
#include "common/failure.h"
#include "rawgen/convertible_name.h"
#include "rawgen/run_palette.h"

namespace wad::rawgen {

// What a conversion knows besides the input's bytes.
struct ConversionContext {
    std::string file_name;                  // the input's name, as messages show it
    std::optional<PictureOffsets> offsets;  // images: from the picture header file, when there is one
    FoundPalette palette;                   // images: the palette file as the run found it
    // Raw entry files end on a multiple of four bytes; an archive's entries
    // (wadput's build mode) keep their exact size.
    bool padded = true;
    std::vector<std::string> patch_names;   // texture texts: the names of PNAMES.TXT, index by index
    bool midi_to_mus = false;               // MIDI files: written as MUS (rawgen -m), not as they are
};

// Console text of a conversion, shown once the first `at` bytes of the data
// are written.
struct ConversionLine {
    std::size_t at = 0;
    std::string text;
};

struct ConversionResult {
    // The raw entry file's bytes, padded to a multiple of four (unless the
    // context says otherwise; texture and PNAMES entries are never padded, nor
    // a MIDI file kept as it is); of a
    // conversion that was refused or failed, the bytes made before that.
    std::vector<std::uint8_t> data;
    std::vector<ConversionLine> lines;  // in order, while the data is written
    std::optional<Failure> failure;     // after the data and lines: the conversion ends with it
    bool converted = false;             // the raw entry file is to be kept
    std::string closing;                // shown once the raw entry file is in place
    std::vector<std::string> appended_patch_names;  // texture texts: names PNAMES lacked, to append in this order
};

// The result of an image refused before it was read (the cause in a few
// words), as its conversion would show it.
ConversionResult refused_image(InputKind kind, const std::string& why);

// The conversion of one input file of this kind.
ConversionResult convert(InputKind kind, std::span<const std::uint8_t> bytes, const ConversionContext& context);

}  // namespace wad::rawgen
