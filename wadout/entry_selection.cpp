#include "wadout/entry_selection.h"

#include <string_view>

#include "common/wad_records.h"

namespace wad::wadout {

// Any opening marker opens and any closing marker closes, so FF_START ...
// F_END is a flat section.
bool switch_section(Sections& sections, const std::string& name) {
    using namespace wad_names;
    struct Marker {
        std::string_view name;
        bool Sections::*section;
        bool opens;
    };
    static constexpr Marker kMarkers[] = {
        {kPatchStart, &Sections::patch, true},   {kPwadPatchStart, &Sections::patch, true},
        {kPatchEnd, &Sections::patch, false},    {kPwadPatchEnd, &Sections::patch, false},
        {kFlatStart, &Sections::flat, true},     {kPwadFlatStart, &Sections::flat, true},
        {kFlatEnd, &Sections::flat, false},      {kPwadFlatEnd, &Sections::flat, false},
        {kSpriteStart, &Sections::sprite, true}, {kPwadSpriteStart, &Sections::sprite, true},
        {kSpriteEnd, &Sections::sprite, false},  {kPwadSpriteEnd, &Sections::sprite, false},
    };
    for (const Marker& marker : kMarkers) {
        if (name != marker.name) continue;
        sections.*marker.section = marker.opens;
        return true;
    }
    return false;
}

bool EntrySelection::selected_as_map(const std::string& name) const {
    if (settings_.batch_run) return in_batch(name);
    return !settings_.match && name == settings_.entry_argument;
}

bool EntrySelection::selected(const std::string& name, const Sections& sections) const {
    const std::string& argument = settings_.entry_argument;
    if (!settings_.match && name == argument) return true;
    if (settings_.match && name.compare(0, argument.size(), argument) == 0) return true;
    if ((argument == "F_" && sections.flat) || (argument == "P_" && sections.patch) ||
        (argument == "S_" && sections.sprite))
        return true;
    return settings_.batch_run && in_batch(name);
}

}  // namespace wad::wadout
