// The section markers a walk follows and the test whether an entry is
// selected by name, prefix, section or batch list.
#include "wadout/entry_selection.h"

#include <string_view>

namespace wad::wadout {

// The PWAD's markers are those Boom-compatible engines and other WAD tools
// write. Any opening marker opens and any closing marker closes, so
// FF_START ... F_END (as DeuTex writes it) is a flat section.
bool switch_section(Sections& sections, const std::string& name) {
    struct Marker {
        std::string_view name;
        bool Sections::*section;
        bool opens;
    };
    static constexpr Marker kMarkers[] = {
        {"P_START", &Sections::patch, true},   {"PP_START", &Sections::patch, true},
        {"P_END", &Sections::patch, false},    {"PP_END", &Sections::patch, false},
        {"F_START", &Sections::flat, true},    {"FF_START", &Sections::flat, true},
        {"F_END", &Sections::flat, false},     {"FF_END", &Sections::flat, false},
        {"S_START", &Sections::sprite, true},  {"SS_START", &Sections::sprite, true},
        {"S_END", &Sections::sprite, false},   {"SS_END", &Sections::sprite, false},
    };
    // Every marker has its '_' second or third: most names are told at once.
    if (name.size() < 5 || (name[1] != '_' && name[2] != '_')) return false;
    for (const Marker& marker : kMarkers) {
        if (name != marker.name) continue;
        sections.*marker.section = marker.opens;
        return true;
    }
    return false;
}

EntrySelection::EntrySelection(const ExportSettings& settings) : settings_(settings), batch_(settings.batch_names) {
    const std::string& argument = settings.entry_argument;
    if (argument == "F_") argument_section_ = &Sections::flat;
    if (argument == "P_") argument_section_ = &Sections::patch;
    if (argument == "S_") argument_section_ = &Sections::sprite;
}

bool EntrySelection::selected_as_map(const std::string& name) const {
    if (settings_.batch_run) return in_batch(name);
    return !settings_.match && name == settings_.entry_argument;
}

bool EntrySelection::selected(const std::string& name, const Sections& sections) const {
    const std::string& argument = settings_.entry_argument;
    if (!settings_.match && name == argument) return true;
    if (settings_.match && name.compare(0, argument.size(), argument) == 0) return true;
    if (argument_section_ && sections.*argument_section_) return true;
    return settings_.batch_run && in_batch(name);
}

}  // namespace wad::wadout
