// Chooses the writer for a selected entry by the convert flag, the section it
// lies in, its name and what the picture and sound tests find in its data.
#pragma once

#include "wadout/entry_export.h"

namespace wad::wadout {

struct Sections {
    bool patch = false;
    bool flat = false;
    bool sprite = false;
};

// Each writer reads the entry at its own position (entry.record.position).
void dispatch_entry(const EntryExport& entry, const Sections& sections);

}  // namespace wad::wadout
