// The section markers a walk follows and the test whether an entry is
// selected by name, prefix, section or batch list.
#include "wadout/entry_selection.h"

#include <string_view>

#include "common/wad_records.h"

namespace wad::wadout {

// The PWAD's markers are those Boom-compatible engines and other WAD tools
// write. Any opening marker opens and any closing marker closes, so
// FF_START ... F_END (as DeuTex writes it) is a flat section.
bool switch_section(Sections& sections, std::uint64_t name_key) {
    struct Marker {
        std::uint64_t key;
        bool Sections::*section;
        bool opens;
    };
    static constexpr auto marker = [](std::string_view name, bool Sections::*section, bool opens) {
        return Marker{EntryName::key_of(name), section, opens};
    };
    static constexpr Marker kMarkers[] = {
        marker("P_START", &Sections::patch, true),  marker("PP_START", &Sections::patch, true),
        marker("P_END", &Sections::patch, false),   marker("PP_END", &Sections::patch, false),
        marker("F_START", &Sections::flat, true),   marker("FF_START", &Sections::flat, true),
        marker("F_END", &Sections::flat, false),    marker("FF_END", &Sections::flat, false),
        marker("S_START", &Sections::sprite, true), marker("SS_START", &Sections::sprite, true),
        marker("S_END", &Sections::sprite, false),  marker("SS_END", &Sections::sprite, false),
    };
    if (!may_be_marker(name_key)) return false;
    for (const Marker& marker : kMarkers) {
        if (name_key != marker.key) continue;
        sections.*marker.section = marker.opens;
        return true;
    }
    return false;
}

EntrySelection::EntrySelection(const ExportSettings& settings) : settings_(settings), batch_(settings.batch_names) {
    const std::string& argument = settings.entry_argument;
    argument_key_ = EntryName::key_of(argument);
    if (argument_key_ != 0)
        argument_prefix_mask_ = argument.size() == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * argument.size())) - 1;
    if (argument == "F_") argument_section_ = &Sections::flat;
    if (argument == "P_") argument_section_ = &Sections::patch;
    if (argument == "S_") argument_section_ = &Sections::sprite;
}

bool EntrySelection::selected_as_map(std::uint64_t name_key) const {
    if (settings_.batch_run) return in_batch(name_key);
    return !settings_.match && argument_key_ != 0 && name_key == argument_key_;
}

bool EntrySelection::selected(std::uint64_t name_key, const Sections& sections) const {
    if (by_argument(name_key)) return true;
    if (argument_section_ && sections.*argument_section_) return true;
    return settings_.batch_run && in_batch(name_key);
}

}  // namespace wad::wadout
