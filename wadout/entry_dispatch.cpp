// The writer for each selected entry: raw without -c; with -c by section,
// by name (DS sounds, D_ music, TEXTURE1/TEXTURE2/PNAMES as text) and by the picture and sound tests.
#include "wadout/entry_dispatch.h"

#include <utility>

#include "wadout/picture_export.h"
#include "wadout/raw_export.h"
#include "wadout/sound_export.h"
#include "wadout/texture_export.h"

namespace wad::wadout {

namespace {
bool begins_with(const std::string& name, const char* two) { return name.compare(0, 2, two) == 0; }
}  // namespace

void dispatch_entry(const EntryExport& entry, const Sections& sections) {
    if (!entry.settings.convert) return export_raw(entry);
    if (sections.flat) return export_flat(entry);
    if (sections.patch || sections.sprite) {
        if (auto picture = picture_test(entry)) return export_picture(entry, std::move(*picture));
        return export_raw(entry);
    }
    if (is_texture_text_entry(entry.entry_name) && export_texture_text(entry)) return;
    if (begins_with(entry.entry_name, "DS")) {
        if (const auto sound = find_doom_sound(entry.archive, entry.record.position, entry.record.size))
            return export_sound(entry, *sound);
    }
    if (begins_with(entry.entry_name, "D_")) {
        export_music(entry);
        return;
    }
    if (auto picture = picture_test(entry)) return export_picture(entry, std::move(*picture));
    export_raw(entry);
}

}  // namespace wad::wadout
