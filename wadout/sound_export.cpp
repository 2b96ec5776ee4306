#include "sound_export.h"

#include "failure.h"

// Placeholder until the sound conversion lands.
bool sound_test(InputFile& archive, std::int32_t entry_position, SoundHeader& header) {
    header = {};
    archive.seek(entry_position);
    return false;
}

void export_sound(const EntryExport&, const SoundHeader&) { throw Failure("Sounds are not converted yet."); }
