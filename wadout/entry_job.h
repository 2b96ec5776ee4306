// One step of an export as the walk plans it, and its pure part: a picture
// or flat decoded and encoded into its image file, a piece of a map section
// made into text. The walk reads the bytes a step needs; the commit, on the
// walk's thread, does what the user sees (see export_commit.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/banded_image.h"
#include "common/doom_picture.h"
#include "common/doom_sound.h"
#include "common/files.h"
#include "common/map_format.h"
#include "common/palette.h"
#include "common/wad_records.h"
#include "wadout/export_settings.h"
#include "wadout/palette_file.h"

namespace wad::wadout {

struct EntryJob {
    enum class Kind {
        raw,        // the entry's bytes as a .DRI file
        music,      // the entry's bytes as a .MUS file
        sound,      // a WAV file of the sound the sound test found
        picture,    // an image if the picture test finds a picture, else raw
        flat,       // an image of a flat
        texture_text,  // TEXTURE1, TEXTURE2 or PNAMES as text, else as a picture would be
        refusal,    // a refusal the walk found, reported in its place
        map_begin,  // a selected map's text map file is created
        map_piece,  // a piece of a map section, whole lines, into the text map file
        map_end,    // the text map file is ended
    };
    Kind kind = Kind::raw;
    WadEntry record;                  // the entry (of a map_begin, its THINGS entry)
    std::string name;                 // its name; of a map_begin, the map marker's
    FoundSound sound;                 // sound
    // picture: the entry's bytes as far as the archive holds them; flat: the
    // 4096 bytes from its position, or fewer where the archive ends;
    // map_piece: the piece's bytes (cut short where the archive ended).
    std::vector<std::uint8_t> bytes;
    RunPalette* palette = nullptr;    // picture, flat, texture_text: the run's palette
    const MapSectionFormat* section = nullptr;  // map_piece
    bool first_piece = false;         // map_piece: begins the section (its header line)
    bool last_piece = false;          // map_piece: ends the section
    bool cut_short = false;           // map_piece: the archive ended inside it
    std::vector<std::string> left_out;  // map_end: the entries after the map it does not hold
    std::optional<Failure> refusal;     // refusal
};

struct EntryOutput {
    PictureDecode decode = PictureDecode::not_a_picture;  // picture: what the picture test found
    PictureOffsets offsets;
    PictureSize size;
    std::vector<std::uint8_t> image_file;  // picture (decoded), flat: with the palette read
    std::string text;                      // map_piece
};

// Reads the bytes a picture's or flat's job decodes: as many as the archive
// holds of them (a flat's 4096 from its position, whatever its size).
void read_job_bytes(InputFile& archive, EntryJob& job);

// The job of the piece of a map section from byte `at` on: the section's
// bytes go in pieces of whole lines, each a job that makes its text. Where
// the archive ends inside the section all the same (it shrank since its
// extent was checked), the piece holds what was there and ends it, cut
// short. The next piece begins at `at` plus the piece's size.
EntryJob section_piece(InputFile& archive, const WadEntry& entry, std::size_t at);

// What a job holds in memory until it is committed, about: its bytes, and
// what it makes of them (a map text takes several bytes per byte).
std::size_t job_weight(const EntryJob& job);

// The pure part of a job: touches no file, console or shared state.
EntryOutput compute_entry(const EntryJob& job, const ExportSettings& settings);

// What the picture test found in an entry: the picture decoded, whole or
// cut short by the end of the archive.
struct FoundPicture {
    bool whole = false;
    PictureOffsets offsets;
    BandedImage image;
};

// The picture test on an entry of entry_size bytes, given its bytes as far
// as the archive holds them: nothing when it is no picture (its width and
// height are not 1 to 320 and 1 to 200, the bytes end inside them, or its
// header, column table or a column does not lie inside the entry's size),
// else the picture decoded as far as the bytes go.
std::optional<FoundPicture> picture_test(std::span<const std::uint8_t> bytes, std::int32_t entry_size);

}  // namespace wad::wadout
