// The walk of the whole archive: each entry's kind and folder, its writer,
// and its manifest line. An entry is converted (-c) only where the way back
// gives its bytes again (pictures and flats: their pixels and offsets), so
// nothing of the archive is lost on the road; anything else is raw.
#include "wadout/whole_export.h"

#include <optional>
#include <vector>

#include "common/console_run.h"
#include "common/failure.h"
#include "common/manifest_format.h"
#include "common/map_format.h"
#include "common/platform.h"
#include "common/wad_directory.h"
#include "wadout/archive_palette.h"
#include "wadout/entry_dispatch.h"
#include "wadout/texture_export.h"
#include "wadout/entry_selection.h"
#include "wadout/image_file.h"
#include "wadout/map_export.h"
#include "wadout/picture_export.h"
#include "wadout/raw_export.h"
#include "wadout/sound_export.h"
#include "wadout/tree_names.h"

namespace wad::wadout {

namespace {

bool begins_with(const EntryName& name, char first, char second) {
    return name.field[0] == first && name.field[1] == second;
}

// A map text keeps an 8-byte name field as its characters up to the first
// NUL, without blanks or commas: the names of a record section survive the
// text when each is printable characters other than ',', then only NULs.
bool names_survive_text(InputFile& archive, const WadEntry& entry, const MapSectionFormat& section) {
    std::vector<std::size_t> name_offsets;
    std::size_t offset = 0;
    for (char letter : section.letters) {
        if (letter == 'n') name_offsets.push_back(offset);
        offset += map_field_size(letter);
    }
    // Hex lines and sections of no whole number of records keep every byte.
    if (name_offsets.empty() || entry.size % section.record_size != 0) return true;
    const std::size_t records_per_block = (1 << 16) / section.record_size;
    std::vector<std::uint8_t> block(records_per_block * section.record_size);
    for (std::int64_t at = 0; at < entry.size;) {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(block.size(), entry.size - at));
        if (archive.read_at(block.data(), count, entry.position + at) != static_cast<long>(count)) return false;
        for (std::size_t record = 0; record < count; record += section.record_size) {
            for (std::size_t name_at : name_offsets) {
                const std::uint8_t* name = block.data() + record + name_at;
                bool ended = false;
                for (std::size_t i = 0; i < 8; ++i) {
                    const std::uint8_t byte = name[i];
                    if (byte == 0) ended = true;
                    else if (ended || byte <= 32 || byte >= 127 || byte == ',') return false;
                }
            }
        }
        at += static_cast<std::int64_t>(count);
    }
    return true;
}

class WholeExport {
public:
    WholeExport(InputFile& archive, const WadHeader& header, const ExportSettings& settings, Console& console,
                RunOutputs& outputs)
        : archive_(archive),
          header_(header),
          settings_(settings),
          console_(console),
          outputs_(outputs),
          palette_(settings.convert ? archive_palette(archive, header) : std::nullopt),
          archive_size_(archive.size()) {}

    // Writes the files and the manifest; true when an entry was damaged.
    bool run();

private:
    std::string tree_path(const std::string& relative) const {
        return settings_.tree_directory.empty() ? relative : settings_.tree_directory + "/" + relative;
    }
    void make_folder(TreeFolder folder);
    void line(const EntryName& name, const std::string& path) { manifest_->write_text(manifest_entry_line(name, path)); }
    void report_damage(const WadEntry& entry, const std::string& why);
    bool is_whole_map(const WadEntry& marker);
    void export_map(const WadEntry& marker);
    void export_entry(const WadEntry& entry);

    InputFile& archive_;
    const WadHeader& header_;
    const ExportSettings& settings_;
    Console& console_;
    RunOutputs& outputs_;
    RunPalette palette_;
    const std::int64_t archive_size_;
    DirectoryWalk* walk_ = nullptr;
    std::optional<OutputFile> manifest_;
    TreeNames names_;
    Sections sections_;
    std::array<bool, kTreeFolders> folder_made_{};
    bool damaged_ = false;
};

void WholeExport::make_folder(TreeFolder folder) {
    auto& made = folder_made_[static_cast<std::size_t>(folder)];
    if (made) return;
    const std::string path = tree_path(tree_folder_name(folder));
    if (!platform::make_directories(path))
        throw Failure(format_text("Can't create directory %s", path.c_str()));
    made = true;
}

void WholeExport::report_damage(const WadEntry& entry, const std::string& why) {
    print_failure(console_, Failure(why), false);  // printed also under -q
    manifest_->write_text(manifest_comment_line("not exported, damaged: " + escaped_entry_name(entry.name)));
    damaged_ = true;
}

// A map the text map file holds whole: an empty marker, then the ten map
// entries in their order, inside the archive, with names the text keeps.
bool WholeExport::is_whole_map(const WadEntry& marker) {
    if (marker.size != 0) return false;
    std::array<WadEntry, kMapSlots> sections;
    for (std::size_t slot = 0; slot < kMapSlots; ++slot) {
        const auto entry = walk_->peek(static_cast<std::int32_t>(slot + 1));
        if (!entry || entry->name.key() != EntryName::key_of(kMapSectionFormats[slot].name)) return false;
        if (entry_damage(*entry, archive_size_, settings_.wad_file)) return false;
        sections[slot] = *entry;
    }
    for (std::size_t slot = 0; slot < kMapSlots; ++slot)
        if (!names_survive_text(archive_, sections[slot], kMapSectionFormats[slot])) return false;
    return true;
}

void WholeExport::export_map(const WadEntry& marker) {
    make_folder(TreeFolder::maps);
    const std::string relative = names_.stem(TreeFolder::maps, marker.name) + ".MAP";
    const std::string path = tree_path(relative);
    MapExport map(MapExport::TreeFile{path}, settings_, console_, outputs_);
    for (std::size_t slot = 0; slot < kMapSlots; ++slot) {
        const WadEntry section = *walk_->next();
        for (const EntryJob& piece : section_jobs(archive_, section))
            map.write_piece(section, compute_entry(piece, settings_).text, piece.last_piece, piece.cut_short);
    }
    map.finish();
    line(marker.name, relative);
}

// The folder of the entry's kind and its writer: flats, patches and sprites
// by their sections; outside them sounds (DS), music (D_), then any picture;
// the rest are lumps. Without -c every file is raw.
void WholeExport::export_entry(const WadEntry& entry) {
    enum class Writer { raw, picture, flat, sound, music };
    Writer writer = Writer::raw;
    TreeFolder folder = TreeFolder::lumps;
    EntryJob job;
    job.record = entry;
    job.name = entry.name.text();
    EntryOutput image;
    // The picture test, and the image made when it finds a whole picture.
    const auto whole_picture = [&] {
        job.kind = EntryJob::Kind::picture;
        if (settings_.convert) {
            palette_.read();
            job.palette = &palette_;
        }
        read_job_bytes(archive_, job);
        image = compute_entry(job, settings_);
        return image.decode == PictureDecode::decoded;
    };
    std::optional<FoundSound> sound;
    if (sections_.flat) {
        folder = TreeFolder::flats;
        // A flat's image holds 4096 bytes: an entry of another size is raw.
        if (entry.size == static_cast<std::int32_t>(kFlatSize)) writer = Writer::flat;
        if (writer == Writer::flat && settings_.convert) {
            job.kind = EntryJob::Kind::flat;
            palette_.read();
            job.palette = &palette_;
            read_job_bytes(archive_, job);
            image = compute_entry(job, settings_);
        }
    } else if (sections_.patch || sections_.sprite) {
        folder = sections_.patch ? TreeFolder::patches : TreeFolder::sprites;
        if (whole_picture()) writer = Writer::picture;
    } else {
        // A sound's WAV file holds its header's fields and every byte after
        // it; an entry shorter than the header is raw.
        if (begins_with(entry.name, 'D', 'S') && entry.size >= static_cast<std::int32_t>(DoomSoundHeader::kSize))
            sound = find_doom_sound(archive_, entry.position, entry.size);
        if (sound) {
            folder = TreeFolder::sounds;
            writer = Writer::sound;
        } else if (begins_with(entry.name, 'D', '_')) {
            folder = TreeFolder::music;
            writer = Writer::music;
        } else if (whole_picture()) {
            folder = TreeFolder::graphics;
            writer = Writer::picture;
        }
    }
    if (!settings_.convert) writer = Writer::raw;

    make_folder(folder);
    const std::string relative_stem = names_.stem(folder, entry.name);
    const std::string stem = tree_path(relative_stem);
    const std::string& name = job.name;
    const ExportedEntry out{archive_, entry, name, settings_, console_, outputs_, &stem};
    // Wall textures go as text where their bytes are of their format.
    if (settings_.convert && folder == TreeFolder::lumps && is_texture_text_entry(name) && export_texture_text(out))
        return line(entry.name, relative_stem + ".TXT");
    std::string extension;
    switch (writer) {
        case Writer::raw: export_raw(out); extension = ".DRI"; break;
        case Writer::music: extension = export_music(out); break;
        case Writer::sound: export_sound(out, *sound); extension = ".WAV"; break;
        case Writer::flat: export_flat(out, job, image); extension = image_file_name(settings_, ""); break;
        case Writer::picture:
            export_picture(out, job, image);
            extension = image_file_name(settings_, "");
            break;
    }
    line(entry.name, relative_stem + extension);
}

bool WholeExport::run() {
    if (!platform::make_directories(settings_.tree_directory.empty() ? "." : settings_.tree_directory))
        throw Failure(format_text("Can't create directory %s", settings_.tree_directory.c_str()));
    // The manifest is written beside its final name and put in place when
    // the walk is done, so a run that fails leaves an older one as it was.
    const std::string manifest_path = tree_path(kManifestFileName);
    const std::string unfinished_path = manifest_path + ".new";
    struct Unfinished {
        const std::string& path;
        bool done = false;
        ~Unfinished() {
            if (!done) platform::remove_file(path);
        }
    } unfinished{unfinished_path};
    manifest_ = outputs_.create(unfinished_path, "Can't create output file %s");
    manifest_->write_text(manifest_comment_line("The entries of " + settings_.wad_file +
                                                ", in its order; wadput -b builds it again from them."));
    manifest_->write_text(manifest_kind_line(archive_kind_of(header_)));

    DirectoryWalk walk(archive_, header_);
    walk_ = &walk;
    std::int64_t records = 0;
    while (const auto entry = walk.next()) {
        ++records;
        const std::uint64_t key = entry->name.key();
        const bool marker = switch_section(sections_, key);
        if (entry->size == 0 && !marker && is_whole_map(*entry)) {
            export_map(*entry);
            records += kMapSlots;
            continue;
        }
        if (entry->size == 0) {
            line(entry->name, "");
            continue;
        }
        if (const auto damage = entry_damage(*entry, archive_size_, settings_.wad_file)) {
            report_damage(*entry, *damage);
            continue;
        }
        export_entry(*entry);
    }
    if (records < header_.entry_count) {
        print_failure(console_,
                      Failure(format_text("The directory of %s ends after %lld of its %ld entries.",
                                          settings_.wad_file.c_str(), static_cast<long long>(records),
                                          static_cast<long>(header_.entry_count))),
                      false);
        manifest_->write_text(manifest_comment_line("the directory ends here, before its entry count"));
        damaged_ = true;
    }
    manifest_->close();
    if (!platform::rename_file(unfinished_path, manifest_path))
        throw Failure(format_text("Can't create output file %s", manifest_path.c_str()));
    unfinished.done = true;
    if (!settings_.quiet) console_.print("Wrote %s.\n", manifest_path.c_str());
    return damaged_;
}

}  // namespace

void export_whole_archive(InputFile& archive, const WadHeader& header, const ExportSettings& settings,
                          Console& console, RunOutputs& outputs) {
    WholeExport walk(archive, header, settings, console, outputs);
    if (walk.run()) throw Failure::silent();
}

}  // namespace wad::wadout
