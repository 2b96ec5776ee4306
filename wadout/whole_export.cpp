// The walk of the whole archive in three steps: the run's thread plans (reads
// each entry's data and decides what it is), the pool computes (a picture's
// or flat's image file, a sound's WAV file, a map section's text: pure
// functions of the bytes), and the run's thread commits in directory order
// (folders, unique names, files, console lines, the manifest's lines). An
// entry is converted (-c) only where the way back gives its bytes again
// (pictures and flats: their pixels and offsets), so nothing of the archive
// is lost on the road; anything else is raw.
#include "wadout/whole_export.h"

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "common/banded_image.h"
#include "common/console_run.h"
#include "common/doom_picture.h"
#include "common/doom_sound.h"
#include "common/failure.h"
#include "common/manifest_format.h"
#include "common/map_format.h"
#include "common/midi_file.h"
#include "common/ordered_jobs.h"
#include "common/texture_text.h"
#include "common/wad_directory.h"
#include "wadout/archive_lookups.h"
#include "wadout/entry_dispatch.h"
#include "wadout/entry_export.h"
#include "wadout/entry_selection.h"
#include "wadout/image_file.h"
#include "wadout/map_records.h"
#include "wadout/palette_file.h"
#include "wadout/tree_folders.h"
#include "wadout/tree_names.h"

namespace wad::wadout {

namespace {

// One thread making the files beside the one that writes them keeps pace
// with it: more were no faster and each added memory.
constexpr unsigned kMostComputeThreads = 1;
// A window of jobs: at most this many, and this many bytes read and made
// (a map section's text is about four times its bytes).
constexpr std::size_t kWindowJobs = 32;
constexpr std::size_t kWindowBytes = 1 << 18;
constexpr std::size_t kMapTextPerByte = 4;
// A map section is made in pieces of whole lines of at most this many bytes.
constexpr std::size_t kMapPieceBytes = 32 * 1024;

bool begins_with(const EntryName& name, char first, char second) {
    return name.field[0] == first && name.field[1] == second;
}

// A map text keeps an 8-byte name field as its characters up to the first
// NUL, without blanks or commas: the names of a record section survive the
// text when each is printable characters other than ',', then only NULs.
bool names_survive_text(std::span<const std::uint8_t> bytes, const MapSectionFormat& section) {
    std::vector<std::size_t> name_offsets;
    std::size_t offset = 0;
    for (char letter : section.letters) {
        if (letter == 'n') name_offsets.push_back(offset);
        offset += map_field_size(letter);
    }
    // Hex lines and sections of no whole number of records keep every byte.
    if (name_offsets.empty() || bytes.size() % section.record_size != 0) return true;
    for (std::size_t record = 0; record < bytes.size(); record += section.record_size) {
        for (std::size_t name_at : name_offsets) {
            const std::uint8_t* name = bytes.data() + record + name_at;
            bool ended = false;
            for (std::size_t i = 0; i < 8; ++i) {
                const std::uint8_t byte = name[i];
                if (byte == 0) ended = true;
                else if (ended || byte <= 32 || byte >= 127 || byte == ',') return false;
            }
        }
    }
    return true;
}

// One step of the walk: an entry with its data read, or a part of a map.
struct TreeJob {
    enum class Step { empty, damaged, entry, map_begin, map_section, map_end, short_directory };
    Step step = Step::empty;
    WadEntry record;                 // the entry (a map's marker for map_begin and map_end)
    Sections sections;               // the sections the entry lies in
    std::vector<std::uint8_t> bytes;  // the entry's data
    const MapSectionFormat* section = nullptr;  // map_section
    std::int64_t piece_at = 0;       // map_section: where the piece begins in the entry
    std::size_t piece_size = 0;      // and its bytes (read when it is planned)
    bool last_piece = true;
    std::optional<Palette> palette;  // for an image, when the run has one already
    const std::vector<std::uint8_t>* pnames = nullptr;  // a texture entry: the archive's PNAMES, if any
    std::string message;             // damaged, short_directory
};

// What an entry becomes: its folder, its writer and the file's bytes (a raw
// file's are the job's own).
struct TreeResult {
    enum class Writer { raw, picture, flat, sound, music, text };
    Writer writer = Writer::raw;
    TreeFolder folder = TreeFolder::lumps;
    std::vector<std::uint8_t> file;  // image, WAV file or map section text
    std::optional<BandedImage> image;  // an image still to be encoded: no palette yet
    PictureOffsets offsets;
    PictureSize size{};
};

// TEXTURE1 and TEXTURE2 (their patch names from the archive's PNAMES) and
// PNAMES as text; nothing for another entry or bytes not of their format.
std::optional<std::string> texture_text(const TreeJob& job) {
    const std::string name = job.record.name.text();
    if (name == "PNAMES") return pnames_to_text(job.bytes);
    if (name != "TEXTURE1" && name != "TEXTURE2") return std::nullopt;
    return texture_to_text(job.bytes, job.pnames ? std::optional(*job.pnames) : std::nullopt);
}

// The folder of the entry's kind and its writer: flats, patches and sprites
// by their sections; outside them sounds (DS), music (D_), then any picture;
// the rest are lumps. Without -c every file is raw.
TreeResult make_entry(const TreeJob& job, const ExportSettings& settings) {
    TreeResult result;
    const std::span<const std::uint8_t> bytes = job.bytes;
    std::optional<BandedImage> image;
    std::optional<PictureOffsets> offsets;
    const auto picture = [&] {
        if (bytes.size() < kPictureHeaderSize || !picture_size_accepted(picture_size(bytes.data()))) return false;
        BandedImage decoded;
        PictureOffsets found;
        if (decode_picture(bytes, found, decoded) != PictureDecode::decoded) return false;
        image = std::move(decoded);
        offsets = found;
        return true;
    };
    if (job.sections.flat) {
        result.folder = TreeFolder::flats;
        // A flat's image holds 4096 bytes: an entry of another size is raw.
        if (bytes.size() == kFlatSize) {
            result.writer = TreeResult::Writer::flat;
            if (settings.convert) {
                image.emplace();
                decode_flat(bytes.data(), *image);
            }
        }
    } else if (job.sections.patch || job.sections.sprite) {
        result.folder = job.sections.patch ? TreeFolder::patches : TreeFolder::sprites;
        if (settings.convert && picture()) result.writer = TreeResult::Writer::picture;
    } else if (const auto text = settings.convert ? texture_text(job) : std::nullopt) {
        // Wall textures as text, where the bytes are of their format.
        result.writer = TreeResult::Writer::text;
        result.file.assign(text->begin(), text->end());
        return result;
    } else if (begins_with(job.record.name, 'D', 'S') && bytes.size() >= DoomSoundHeader::kSize &&
               DoomSoundHeader::decode(bytes.data(), static_cast<std::int64_t>(bytes.size()))) {
        // A sound's WAV file holds its header's fields and every byte after
        // it; an entry shorter than the header is not one.
        result.folder = TreeFolder::sounds;
        result.writer = TreeResult::Writer::sound;
    } else if (begins_with(job.record.name, 'D', '_')) {
        result.folder = TreeFolder::music;
        result.writer = TreeResult::Writer::music;
    } else if (picture()) {
        result.folder = TreeFolder::graphics;
        result.writer = TreeResult::Writer::picture;
    }
    if (!settings.convert) {
        result.writer = TreeResult::Writer::raw;
        return result;
    }
    if (result.writer == TreeResult::Writer::sound) {
        const auto header = DoomSoundHeader::decode(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        const auto wav = WavHeader::encode(*header);
        result.file.assign(wav.begin(), wav.end());
        result.file.insert(result.file.end(), bytes.begin() + DoomSoundHeader::kSize, bytes.end());
    }
    if (result.writer == TreeResult::Writer::picture || result.writer == TreeResult::Writer::flat) {
        result.size = PictureSize{static_cast<std::int16_t>(image->width()), static_cast<std::int16_t>(image->height())};
        if (offsets) result.offsets = *offsets;
        const auto kept = result.writer == TreeResult::Writer::picture ? offsets : std::nullopt;
        if (job.palette)
            result.file = encode_image_file(settings, *image, *job.palette, kept);
        else
            result.image = std::move(image);  // encoded once the palette is read
    }
    return result;
}

TreeResult compute(const TreeJob& job, const ExportSettings& settings) {
    if (job.step == TreeJob::Step::entry) return make_entry(job, settings);
    TreeResult result;
    if (job.step == TreeJob::Step::map_section) {
        const std::string text = map_section_text(*job.section, job.record.size, job.bytes, job.piece_at == 0);
        result.file.assign(text.begin(), text.end());
    }
    return result;
}

class WholeExport {
public:
    WholeExport(InputFile& archive, const WadHeader& header, const ExportSettings& settings, Console& console,
                RunOutputs& outputs)
        : archive_(archive),
          header_(header),
          settings_(settings),
          console_(console),
          folders_(settings.tree_directory, outputs),
          palette_(settings.convert ? archive_palette(archive, header) : std::nullopt),
          archive_size_(archive.size()),
          walk_(archive, header) {
        if (settings.convert) pnames_ = archive_pnames(archive, header);
    }

    // Writes the files and the manifest; true when an entry was damaged.
    bool run();

private:
    bool plan(std::vector<TreeJob>& window);
    bool plan_map(const WadEntry& marker);
    std::vector<std::uint8_t> read_entry(const WadEntry& entry);
    void commit(const TreeJob& job, const TreeResult& result);
    void commit_entry(const TreeJob& job, const TreeResult& result);
    void line(const EntryName& name, const std::string& path) { manifest_->write_text(manifest_entry_line(name, path)); }
    // Creates the file of the kind's folder, writes the bytes, closes it;
    // its path as the user names it.
    std::string write_file(TreeFolder folder, const std::string& relative, std::span<const std::uint8_t> bytes);

    InputFile& archive_;
    const WadHeader& header_;
    const ExportSettings& settings_;
    Console& console_;
    TreeFolders folders_;
    std::optional<Palette> palette_;  // the archive's PLAYPAL, or wadout.pal once read
    // The archive's last PNAMES, for its textures' names; read before any
    // job is computed and never changed after.
    std::optional<std::vector<std::uint8_t>> pnames_;
    const std::int64_t archive_size_;
    DirectoryWalk walk_;
    std::int64_t records_ = 0;  // handed out by the walk
    Sections sections_;         // as the planning walk stands
    std::deque<TreeJob> waiting_;  // a map's jobs, planned a window at a time
    std::optional<OutputFile> manifest_;
    std::optional<OutputFile> map_file_;  // the map being written
    std::string map_relative_;
    TreeNames names_;
    bool damaged_ = false;
};

std::vector<std::uint8_t> WholeExport::read_entry(const WadEntry& entry) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(entry.size, 0)));
    if (!bytes.empty() && archive_.read_at(bytes.data(), bytes.size(), entry.position) != static_cast<long>(bytes.size()))
        throw Failure(past_end_message(entry.name.text(), settings_));
    return bytes;
}

// A map the text map file holds whole: an empty marker, then the ten map
// entries in their order, inside the archive, with names the text keeps.
// Its jobs wait to be planned: its beginning, each section in pieces, its end.
bool WholeExport::plan_map(const WadEntry& marker) {
    if (marker.size != 0) return false;
    std::array<WadEntry, kMapSlots> records;
    for (std::size_t slot = 0; slot < kMapSlots; ++slot) {
        const auto entry = walk_.peek(static_cast<std::int32_t>(slot + 1));
        if (!entry || entry->name.key() != EntryName::key_of(kMapSectionFormats[slot].name)) return false;
        if (entry_damage(*entry, archive_size_, settings_.wad_file)) return false;
        records[slot] = *entry;
    }
    for (std::size_t slot = 0; slot < kMapSlots; ++slot) {
        const MapSectionFormat& section = kMapSectionFormats[slot];
        if (section.letters.find('n') != std::string_view::npos && !names_survive_text(read_entry(records[slot]), section))
            return false;
    }
    TreeJob begin;
    begin.step = TreeJob::Step::map_begin;
    begin.record = marker;
    waiting_.push_back(std::move(begin));
    for (std::size_t slot = 0; slot < kMapSlots; ++slot) {
        const WadEntry& record = records[slot];
        const std::size_t size = static_cast<std::size_t>(record.size);
        const std::size_t piece = map_section_piece_size(kMapSectionFormats[slot], record.size, kMapPieceBytes);
        std::size_t at = 0;
        do {
            TreeJob job;
            job.step = TreeJob::Step::map_section;
            job.record = record;
            job.section = &kMapSectionFormats[slot];
            job.piece_at = static_cast<std::int64_t>(at);
            job.piece_size = std::min(piece, size - at);
            at += job.piece_size;
            job.last_piece = at >= size;
            waiting_.push_back(std::move(job));
        } while (at < size);
    }
    TreeJob end;
    end.step = TreeJob::Step::map_end;
    end.record = marker;
    waiting_.push_back(std::move(end));
    for (std::size_t slot = 0; slot < kMapSlots; ++slot) walk_.next();
    records_ += kMapSlots;
    return true;
}

bool WholeExport::plan(std::vector<TreeJob>& window) {
    std::size_t bytes = 0;
    while (window.size() < kWindowJobs && bytes < kWindowBytes) {
        if (!waiting_.empty()) {
            TreeJob& job = waiting_.front();
            if (job.step == TreeJob::Step::map_section) {
                const std::size_t made = job.piece_size * (1 + kMapTextPerByte);
                if (!window.empty() && bytes + made > kWindowBytes) return true;
                job.bytes.resize(job.piece_size);
                if (job.piece_size > 0 &&
                    archive_.read_at(job.bytes.data(), job.piece_size, job.record.position + job.piece_at) !=
                        static_cast<long>(job.piece_size))
                    throw Failure(past_end_message(job.record.name.text(), settings_));
                bytes += made;
            }
            window.push_back(std::move(job));
            waiting_.pop_front();
            continue;
        }
        const auto entry = walk_.next();
        if (!entry) {
            if (records_ < header_.entry_count) {
                TreeJob job;
                job.step = TreeJob::Step::short_directory;
                job.message = format_text("The directory of %s ends after %lld of its %ld entries.",
                                          settings_.wad_file.c_str(), static_cast<long long>(records_),
                                          static_cast<long>(header_.entry_count));
                window.push_back(std::move(job));
            }
            return false;
        }
        ++records_;
        const bool marker = switch_section(sections_, entry->name.key());
        if (entry->size == 0 && !marker && plan_map(*entry)) continue;
        TreeJob job;
        job.record = *entry;
        job.sections = sections_;
        if (entry->size == 0) {
            job.step = TreeJob::Step::empty;
        } else if (const auto damage = entry_damage(*entry, archive_size_, settings_.wad_file)) {
            job.step = TreeJob::Step::damaged;
            job.message = *damage;
        } else {
            job.step = TreeJob::Step::entry;
            job.bytes = read_entry(*entry);
            job.palette = palette_;
            if (pnames_) job.pnames = &*pnames_;
            bytes += job.bytes.size();
        }
        window.push_back(std::move(job));
    }
    return true;
}

std::string WholeExport::write_file(TreeFolder folder, const std::string& relative,
                                    std::span<const std::uint8_t> bytes) {
    OutputFile file = folders_.create(folder, relative, "Can't create output file %s");
    file.write(bytes.data(), bytes.size());
    file.close();
    return file.path();
}

void WholeExport::commit_entry(const TreeJob& job, const TreeResult& result) {
    using Writer = TreeResult::Writer;
    const std::string relative_stem = names_.stem(result.folder, job.record.name);
    // The file's extension and bytes: the entry's own for a raw file, else
    // what compute made (an image still to be encoded is encoded here).
    std::string extension = ".DRI";
    std::span<const std::uint8_t> bytes = result.file;
    std::vector<std::uint8_t> encoded;
    switch (result.writer) {
        case Writer::raw: bytes = job.bytes; break;
        case Writer::music:
            // A standard MIDI file is one whatever its entry's name; one that
            // does not read stays .MUS, stored as it is by the build.
            extension = read_midi_file(job.bytes).file ? ".MID" : ".MUS";
            bytes = job.bytes;
            break;
        case Writer::text: extension = ".TXT"; break;
        case Writer::sound: extension = ".WAV"; break;
        case Writer::picture:
        case Writer::flat:
            extension = image_file_name(settings_, "");
            if (result.image) {
                // The first image of a run without PLAYPAL reads wadout.pal: a
                // missing or short one fails before its files are created.
                if (!palette_) palette_ = read_palette_file();
                encoded = encode_image_file(settings_, *result.image, *palette_,
                                            result.writer == Writer::picture ? std::optional(result.offsets) : std::nullopt);
                bytes = encoded;
            }
            break;
    }
    std::string path;
    if (result.writer == Writer::picture) {
        // The image file is created first, then the picture header file;
        // neither replaces an older one until both are complete.
        OutputFile image = folders_.create(result.folder, relative_stem + extension, "Can't create output file %s");
        path = image.path();
        OutputFile header_file = folders_.create(result.folder, relative_stem + ".dgh", "Can't create output file %s");
        OutputFile::replace_together(image, header_file);
        header_file.write_text(picture_header_line(result.size, result.offsets));
        header_file.close();
        image.write(bytes.data(), bytes.size());
        image.close();
    } else {
        path = write_file(result.folder, relative_stem + extension, bytes);
    }
    if (!settings_.quiet)
        console_.print(result.writer == Writer::sound ? "Wrote %ld bytes to %s\n" : "Wrote %ld bytes to %s.\n",
                       static_cast<long>(bytes.size()), path.c_str());
    line(job.record.name, relative_stem + extension);
}

void WholeExport::commit(const TreeJob& job, const TreeResult& result) {
    switch (job.step) {
        case TreeJob::Step::empty: return line(job.record.name, "");
        case TreeJob::Step::damaged:
            print_failure(console_, Failure(job.message), false);  // printed also under -q
            manifest_->write_text(manifest_comment_line("not exported, damaged: " + escaped_entry_name(job.record.name)));
            damaged_ = true;
            return;
        case TreeJob::Step::short_directory:
            print_failure(console_, Failure(job.message), false);
            manifest_->write_text(manifest_comment_line("the directory ends here, before its entry count"));
            damaged_ = true;
            return;
        case TreeJob::Step::entry: return commit_entry(job, result);
        case TreeJob::Step::map_begin:
            map_relative_ = names_.stem(TreeFolder::maps, job.record.name) + ".MAP";
            map_file_ = folders_.create(TreeFolder::maps, map_relative_, "Unable to create file %s.");
            return;
        case TreeJob::Step::map_section:
            map_file_->write(result.file.data(), result.file.size());
            if (job.last_piece && !settings_.quiet)
                console_.print("Wrote %s (%ld bytes)\n", job.record.name.text().c_str(), static_cast<long>(job.record.size));
            return;
        case TreeJob::Step::map_end:
            map_file_->write_text("[END]\r\n");
            map_file_->close();
            if (!settings_.quiet) console_.print("Generated map file %s.\n", map_file_->path().c_str());
            map_file_.reset();
            return line(job.record.name, map_relative_);
    }
}

bool WholeExport::run() {
    // The manifest takes its place when the walk is done, after the folders
    // of the files it names, so a run that fails leaves an older one as it
    // was.
    manifest_ = folders_.create(std::nullopt, kManifestFileName, "Can't create output file %s");
    const std::string manifest_path = manifest_->path();
    manifest_->write_text(manifest_comment_line("The entries of " + settings_.wad_file +
                                                ", in its order; wadput -b builds it again from them."));
    manifest_->write_text(manifest_kind_line(archive_kind_of(header_)));

    ComputePool pool(compute_threads(kMostComputeThreads));
    // An output never replaces the archive (it is refused by identity), so
    // the next window is read while this one is written.
    run_ordered_jobs<TreeJob, TreeResult>(
        pool, PlanAhead::yes, [&](std::vector<TreeJob>& window) { return plan(window); },
        [&settings = settings_](const TreeJob& job) { return compute(job, settings); },
        [&](const TreeJob& job, const TreeResult& result) { commit(job, result); });

    folders_.put_in_place(*manifest_);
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
