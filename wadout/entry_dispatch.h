// What a selected entry becomes: the one choice of the writer, by the
// convert flag, the section it lies in, its name and the sound test.
#pragma once

#include <string>

#include "common/files.h"
#include "common/wad_records.h"
#include "wadout/entry_job.h"
#include "wadout/entry_selection.h"
#include "wadout/export_settings.h"

namespace wad::wadout {

// Raw without -c; with -c a flat in a flat section, a picture (raw should
// the picture test fail) in a patch or sprite section, a sound for a DS name
// whose sound header the test accepts, music for a D_ name, and a picture
// (or raw) for any other. Reads the sound header from the archive.
EntryJob dispatch_entry(InputFile& archive, const WadEntry& record, const std::string& name,
                        const ExportSettings& settings, const Sections& sections);

}  // namespace wad::wadout
