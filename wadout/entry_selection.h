// Which entries a run selects: the marked sections a walk is inside, and the
// choice by name, prefix, section and batch list. Shared by the export walk
// and the pipeline that prepares its images ahead of it.
#pragma once

#include <string>

#include "wadout/batch_name_set.h"
#include "wadout/entry_dispatch.h"
#include "wadout/export_settings.h"

namespace wad::wadout {

// Markers by exact name, the IWAD's and the PWAD's: P_START or PP_START
// opens the patch section, P_END or PP_END closes it; F_/FF_ flats; S_/SS_
// sprites. True, with the section switched, when the name is a marker.
bool switch_section(Sections& sections, const std::string& name);

class EntrySelection {
public:
    explicit EntrySelection(const ExportSettings& settings);

    bool selected_as_map(const std::string& name) const;
    bool selected(const std::string& name, const Sections& sections) const;
    bool in_batch(const std::string& name) const { return batch_.contains(name); }

private:
    const ExportSettings& settings_;
    BatchNameSet batch_;
    // The section the entry argument names ("F_", "P_" or "S_"), told once.
    bool Sections::*argument_section_ = nullptr;
};

}  // namespace wad::wadout
