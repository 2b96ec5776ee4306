// Which entries a run selects: the marked sections a walk is inside, and the
// choice by name, prefix, section and batch list.
#pragma once

#include <cstdint>

#include "wadout/batch_name_set.h"
#include "wadout/export_settings.h"

namespace wad::wadout {

// The marked sections a walk is inside.
struct Sections {
    bool patch = false;
    bool flat = false;
    bool sprite = false;
};

// Markers by exact name, the IWAD's and the PWAD's: P_START or PP_START
// opens the patch section, P_END or PP_END closes it; F_/FF_ flats; S_/SS_
// sprites. True, with the section switched, when the name (by its
// EntryName::key) is a marker.
bool switch_section(Sections& sections, std::uint64_t name_key);

// Every marker has its '_' second or third: false tells most names at once.
inline bool may_be_marker(std::uint64_t name_key) {
    return ((name_key >> 8) & 0xFF) == '_' || ((name_key >> 16) & 0xFF) == '_';
}

class EntrySelection {
public:
    explicit EntrySelection(const ExportSettings& settings);

    // Both ask by the name's EntryName::key: they are asked of every record.
    bool selected_as_map(std::uint64_t name_key) const;
    bool selected(std::uint64_t name_key, const Sections& sections) const;
    // True when a record of this name is nothing to a walk outside a map,
    // in any section: no marker, not selected, no map's marker. The walks
    // pass over such records without reading more of them.
    bool passed_over(std::uint64_t name_key) const {
        return !may_be_marker(name_key) && !by_argument(name_key) && !argument_section_ && !in_batch(name_key);
    }

private:
    bool in_batch(std::uint64_t name_key) const { return batch_.contains_key(name_key); }
    // Selected by the entry argument, its name or (under -m) its prefix. A
    // name begins with the argument when the bytes the argument covers are
    // its bytes: the argument holds no NUL, so the name is at least as long.
    bool by_argument(std::uint64_t name_key) const {
        if (argument_key_ == 0) return false;
        if (settings_.match) return (name_key & argument_prefix_mask_) == argument_key_;
        return name_key == argument_key_;
    }

    const ExportSettings& settings_;
    BatchNameSet batch_;
    // The entry argument's key, and the bytes of a key its prefix covers
    // (none when it is longer than a name).
    std::uint64_t argument_key_ = 0;
    std::uint64_t argument_prefix_mask_ = 0;
    // The section the entry argument names ("F_", "P_" or "S_"), told once.
    bool Sections::*argument_section_ = nullptr;
};

}  // namespace wad::wadout
