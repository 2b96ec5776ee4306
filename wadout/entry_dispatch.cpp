// The writer for each selected entry: raw without -c; with -c by section,
// by name (DS sounds, D_ music, TEXTURE1/TEXTURE2/PNAMES as text) and by the
// sound test; the picture test is the job's.
#include "wadout/entry_dispatch.h"

#include "wadout/texture_export.h"

namespace wad::wadout {

namespace {
bool begins_with(const std::string& name, const char* two) { return name.compare(0, 2, two) == 0; }
}  // namespace

EntryJob dispatch_entry(InputFile& archive, const WadEntry& record, const std::string& name,
                        const ExportSettings& settings, const Sections& sections) {
    EntryJob job;
    job.record = record;
    job.name = name;
    const auto kind = [&]() -> EntryJob::Kind {
        if (!settings.convert) return EntryJob::Kind::raw;
        if (sections.flat) return EntryJob::Kind::flat;
        if (sections.patch || sections.sprite) return EntryJob::Kind::picture;
        if (is_texture_text_entry(name)) return EntryJob::Kind::texture_text;
        if (begins_with(name, "DS")) {
            if (const auto sound = find_doom_sound(archive, record.position, record.size)) {
                job.sound = *sound;
                return EntryJob::Kind::sound;
            }
        }
        if (begins_with(name, "D_")) return EntryJob::Kind::music;
        return EntryJob::Kind::picture;
    };
    job.kind = kind();
    return job;
}

}  // namespace wad::wadout
