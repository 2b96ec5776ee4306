// Reads the manifest twice: once for its grammar, its kind and the PLAYPAL
// whose colours the images take; then entry by entry, converting and
// storing each file in order. A small regular file of a known kind is
// opened and read by its job on the pool (as wadput -r's raw files are);
// a map's text is read here a section at a time, and any file a job did
// not read is read here when its turn comes, so every failure is met where
// one core meets it.
#include "wadput/whole_build.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/manifest_format.h"
#include "common/map_format.h"
#include "common/ordered_jobs.h"
#include "common/texture_text.h"
#include "common/palette.h"
#include "common/platform.h"
#include "rawgen/converters.h"
#include "rawgen/map_pieces.h"
#include "rawgen/picture_header_file.h"
#include "rawgen/run_palette.h"

namespace wad::wadput {

namespace {

struct Line {
    std::size_t number = 0;
    ManifestLine parsed;
};

// The manifest's lines that say something, in order, the grammar checked.
class ManifestLines {
public:
    static constexpr std::size_t kLongestLine = 1 << 16;

    ManifestLines(InputFile& file, const std::string& path) : file_(file), path_(path) {}

    std::optional<Line> next() {
        while (file_.read_line(kLongestLine, text_)) {
            ++number_;
            if (text_.size() == kLongestLine && text_.back() != '\n')
                throw Failure(format_text("%s, line %zu: a line longer than %zu bytes", path_.c_str(), number_,
                                          kLongestLine));
            std::string why;
            auto parsed = read_manifest_line(text_, kind_seen_, why);
            if (!parsed) throw Failure(format_text("%s, line %zu: %s", path_.c_str(), number_, why.c_str()));
            if (parsed->type == ManifestLine::Type::nothing) continue;
            if (parsed->type == ManifestLine::Type::kind) kind_seen_ = true;
            return Line{number_, std::move(*parsed)};
        }
        return std::nullopt;
    }

private:
    InputFile& file_;
    const std::string& path_;
    std::string text_;
    std::size_t number_ = 0;
    bool kind_seen_ = false;
};

// One manifest line, its file read (on the run's thread, or by the job
// itself: ahead) and what its conversion is given.
struct BuildJob {
    Line line;
    // A map's text goes a section at a time (map_section: its text and
    // "[END]"; map_end: the marker and the ten entries are stored), or whole
    // where it cannot be cut so (converted).
    enum class Store { empty, raw, converted, map_section, map_end } store = Store::empty;
    rawgen::InputKind kind = rawgen::InputKind::Mus;
    std::vector<std::uint8_t> bytes;
    rawgen::ConversionContext context;  // ahead: its file_name is the file to read
    std::size_t slot = 0;  // map_section
    bool goes_on = false;  // map_section: more of the section before
    // The job opens and reads its file (and a picture's header file) itself,
    // where that file is a small regular file the run does not write.
    bool ahead = false;
};

// What a job made: a conversion, and for a job ahead the file it read.
struct BuildResult {
    // False when a job ahead did not read its file (missing, no regular
    // file, one the run writes, larger than a block, a picture header file
    // that fails to scan): the commit reads it on the run's thread, where
    // every failure is met and reported as one core meets it.
    bool read = true;
    std::optional<InputFile> raw;  // a raw entry's file, read whole
    rawgen::ConversionResult conversion;
};

// The pool opens, reads and converts most files, so the thread that reads
// the manifest and writes the new WAD is not left waiting on them. Each
// thread's heap takes about half a megabyte: a fifth thread gained 3 % at
// 10x for that.
constexpr unsigned kMostComputeThreads = 4;
// A window of lines: at most this many, and this many bytes read by the
// run's thread (a map text's pieces; a larger file makes a window of its
// own). A file read ahead is under 64 KiB and counts for nothing here.
constexpr std::size_t kWindowLines = 32;
constexpr std::size_t kWindowBytes = 1 << 18;

class ManifestBuild {
public:
    ManifestBuild(const std::string& manifest_path, NewWad& wad)
        : manifest_path_(manifest_path), wad_(wad), written_(wad.written_files()) {
        const std::size_t slash = manifest_path.find_last_of('/');
        if (slash != std::string::npos) directory_ = manifest_path.substr(0, slash + 1);
    }

    // The first pass: the kind, and the last PLAYPAL entry's file.
    void survey(InputFile& manifest);
    // The second: every line planned, converted and stored in order.
    void store_all(InputFile& manifest);

private:
    std::string beside(const std::string& path) const {
        return path.empty() || path[0] == '/' ? path : directory_ + path;
    }
    [[noreturn]] void fail(const Line& line, const std::string& why) const {
        throw Failure(format_text("%s, line %zu: %s", manifest_path_.c_str(), line.number, why.c_str()));
    }
    // The whole file of the line, or the line's failure.
    std::vector<std::uint8_t> read_whole(const Line& line, const std::string& path) const;
    // Reads the next lines' files into the window; false once the manifest is done.
    bool plan(ManifestLines& lines, std::vector<BuildJob>& window);
    // A job that reads its own file, for a file of a known kind other than
    // a map's text; nothing for any other line.
    std::optional<BuildJob> job_ahead(const Line& line) const;
    std::optional<BuildJob> read_job(Line line);
    void commit(const BuildJob& job, BuildResult& result);
    void commit_read(const BuildJob& job, const rawgen::ConversionResult& result);
    void store_map(const Line& line, const std::vector<std::uint8_t>& data);
    // Appends the bytes to the new WAD and records the entry.
    void store_bytes(const Line& line, const EntryName& name, const std::uint8_t* data, std::size_t size);
    void record(std::int32_t position, std::int64_t size, const EntryName& name) {
        wad_.add_record(WadEntry{position, static_cast<std::int32_t>(size), name});
    }

    const std::string& manifest_path_;
    NewWad& wad_;
    const std::vector<FileIdentity> written_;  // the new WAD and the work file, never read ahead
    std::string directory_;  // the manifest's, with its '/'; empty for the current one
    ArchiveKind kind_ = ArchiveKind::pwad;
    bool kind_seen_ = false;
    rawgen::FoundPalette palette_;
    std::vector<std::string> patch_names_;  // of the manifest's last PNAMES, for texture texts
    std::optional<BuildJob> pending_;  // read, for the next window
    // The map being read a section at a time, and its line.
    std::optional<rawgen::MapPieces> map_;
    Line map_line_;
    // The map being stored: its sections' records go into the new WAD as
    // their pieces come, while the sections come in the order of their
    // entries (as wadout writes them), so the data is where storing them
    // all at the end would put it; their places are recorded at its end.
    struct MapInWad {
        std::int32_t start = 0;  // where its data begins
        std::array<std::int32_t, kMapSlots> positions{};
        std::array<std::int32_t, kMapSlots> lengths{};
        std::size_t next_slot = 0;  // the slots before it are done
    };
    std::optional<MapInWad> map_in_wad_;
    std::size_t map_done_line_ = 0;  // a map stored whole after a section failed: its other jobs pass
    void store_map_whole(const Line& line);
    void store_map_end(const Line& line);
    void store_map_piece(const Line& line, std::size_t slot, bool goes_on, std::span<const std::uint8_t> records);
    // A map whose sections were stored in part is taken out of the new WAD
    // again, to be stored whole.
    void drop_stored_map();
    std::optional<BuildJob> next_map_job();
    std::vector<std::string> read_patch_names(const Line& line) const;
};

void ManifestBuild::survey(InputFile& manifest) {
    static const EntryName kPlaypal = EntryName::from_text("PLAYPAL");
    static const EntryName kPnames = EntryName::from_text("PNAMES");
    ManifestLines lines(manifest, manifest_path_);
    std::string playpal;
    std::optional<Line> pnames;
    while (const auto line = lines.next()) {
        if (line->parsed.type == ManifestLine::Type::kind) {
            kind_ = line->parsed.kind;
            kind_seen_ = true;
        } else if (line->parsed.name == kPlaypal && !line->parsed.path.empty()) {
            playpal = line->parsed.path;
        } else if (line->parsed.name == kPnames && !line->parsed.path.empty()) {
            pnames = line;
        }
    }
    if (!kind_seen_)
        throw Failure(format_text("%s holds no line IWAD or PWAD: it is no manifest.", manifest_path_.c_str()));
    // The colours of the tree's own PLAYPAL, else of wadout.pal beside the
    // manifest (a missing one lets images keep their indices, as in rawgen).
    const auto read_palette = [](const std::string& path) {
        rawgen::FoundPalette found;
        auto file = InputFile::open(path);
        if (!file) return found;
        found.found = file->read(found.palette.data(), found.palette.size()) == found.palette.size()
                          ? rawgen::PaletteRead::Read
                          : rawgen::PaletteRead::Short;
        return found;
    };
    if (pnames) patch_names_ = read_patch_names(*pnames);
    if (!playpal.empty()) palette_ = read_palette(beside(playpal));
    if (palette_.found != rawgen::PaletteRead::Read) palette_ = read_palette(directory_ + kPaletteFileName);
}

std::vector<std::uint8_t> ManifestBuild::read_whole(const Line& line, const std::string& path) const {
    auto file = InputFile::open_to_take_whole(path);
    if (!file) fail(line, format_text("can't open %s", path.c_str()));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::int64_t>(file->size(), 0)));
    if (file->read_at(bytes.data(), bytes.size(), 0) != static_cast<long>(bytes.size()))
        fail(line, format_text("%s changed while it was read", path.c_str()));
    return bytes;
}

// The patch names of the manifest's PNAMES: its text, or its entry's bytes.
std::vector<std::string> ManifestBuild::read_patch_names(const Line& line) const {
    const std::string path = beside(line.parsed.path);
    auto file = InputFile::open_to_take_whole(path);
    if (!file) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::int64_t>(file->size(), 0)));
    if (file->read_at(bytes.data(), bytes.size(), 0) != static_cast<long>(bytes.size())) return {};
    if (path_has_extension(line.parsed.path, "TXT")) {
        try {
            return pnames_from_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path).names;
        } catch (const Failure&) {
            return {};  // its own line reports the fault
        }
    }
    return pnames_names(bytes).value_or(std::vector<std::string>{});
}

// A picture header file beside an image (".dgh" or ".DGH") makes it a picture.
std::optional<PictureOffsets> picture_offsets_beside(const std::string& image_path) {
    const std::string base = image_path.substr(0, image_path.find_last_of('.'));
    auto offsets = rawgen::read_picture_header_file(base + ".dgh");
    return offsets ? offsets : rawgen::read_picture_header_file(base + ".DGH");
}

// A file that would take the window past its bytes begins the next one, so
// a large file (a map's text) is read with few others beside it.
bool ManifestBuild::plan(ManifestLines& lines, std::vector<BuildJob>& window) {
    std::size_t bytes = 0;
    while (window.size() < kWindowLines) {
        if (!pending_ && map_) pending_ = next_map_job();
        if (!pending_) {
            auto line = lines.next();
            if (!line) return false;
            if (line->parsed.type != ManifestLine::Type::entry) continue;
            pending_ = job_ahead(*line);
            if (!pending_) pending_ = read_job(std::move(*line));
            if (!pending_) continue;  // a map, read a section at a time
        }
        if (!window.empty() && bytes + pending_->bytes.size() > kWindowBytes) return true;
        bytes += pending_->bytes.size();
        window.push_back(std::move(*pending_));
        pending_.reset();
    }
    return true;
}

// The converter of a file by its extension (wall textures as text by the
// entry's name too); nothing for a raw entry's file or an unknown one.
std::optional<rawgen::InputKind> converted_kind(const Line& line) {
    const std::string& written = line.parsed.path;
    for (const auto& [extension, kind] :
         {std::pair{"PCX", rawgen::InputKind::Pcx}, std::pair{"PNG", rawgen::InputKind::Png},
          std::pair{"WAV", rawgen::InputKind::Wav}, std::pair{"MAP", rawgen::InputKind::Map},
          std::pair{"MID", rawgen::InputKind::Midi}, std::pair{"MIDI", rawgen::InputKind::Midi}})
        if (path_has_extension(written, extension)) return kind;
    const std::string entry_name = line.parsed.name.text();
    if (path_has_extension(written, "TXT") &&
        (entry_name == "PNAMES" || entry_name == "TEXTURE1" || entry_name == "TEXTURE2"))
        return entry_name == "PNAMES" ? rawgen::InputKind::Pnames : rawgen::InputKind::Texture;
    return std::nullopt;
}

bool is_raw_file(const std::string& written) {
    return path_has_extension(written, "DRI") || path_has_extension(written, "MUS");
}

bool is_image(rawgen::InputKind kind) { return kind == rawgen::InputKind::Pcx || kind == rawgen::InputKind::Png; }

std::optional<BuildJob> ManifestBuild::job_ahead(const Line& line) const {
    const std::string& written = line.parsed.path;
    if (written.empty()) return std::nullopt;
    BuildJob job;
    if (is_raw_file(written)) {
        job.store = BuildJob::Store::raw;
    } else {
        const auto kind = converted_kind(line);
        if (!kind || *kind == rawgen::InputKind::Map) return std::nullopt;
        job.store = BuildJob::Store::converted;
        job.kind = *kind;
        job.context.padded = false;
        if (job.kind == rawgen::InputKind::Pnames || job.kind == rawgen::InputKind::Texture)
            job.context.patch_names = patch_names_;
        if (is_image(job.kind)) job.context.palette = palette_;
    }
    job.line = line;
    job.context.file_name = beside(written);
    job.ahead = true;
    return job;
}

// A job's own file, opened only where it is a regular file that the run
// does not write, and read whole in one block; nothing otherwise.
std::optional<InputFile> read_ahead(const std::string& path, const std::vector<FileIdentity>& written) {
    auto file = InputFile::open_to_take_whole(path);
    if (!file || std::find(written.begin(), written.end(), file->identity()) != written.end()) return std::nullopt;
    file->read_first_block();
    // A file that changed since it was opened is read again in its turn.
    const auto contents = file->contents();
    if (!contents || static_cast<std::int64_t>(contents->size()) != file->size()) return std::nullopt;
    return file;
}

// What a job computes: for a job ahead, its file read first (and a
// picture's header file); then the conversion.
BuildResult compute_job(const BuildJob& job, const std::vector<FileIdentity>& written) {
    BuildResult result;
    if (job.ahead) {
        auto file = read_ahead(job.context.file_name, written);
        if (!file) {
            result.read = false;
            return result;
        }
        if (job.store == BuildJob::Store::raw) {
            result.raw = std::move(file);
            return result;
        }
        if (is_image(job.kind)) {
            rawgen::ConversionContext context = job.context;
            try {
                context.offsets = picture_offsets_beside(context.file_name);
            } catch (const Failure&) {
                result.read = false;
                return result;
            }
            result.conversion = rawgen::convert(job.kind, *file->contents(), context);
            return result;
        }
        result.conversion = rawgen::convert(job.kind, *file->contents(), job.context);
        return result;
    }
    if (job.store == BuildJob::Store::converted || job.store == BuildJob::Store::map_section)
        result.conversion = rawgen::convert(job.kind, job.bytes, job.context);
    return result;
}

// Opens and reads the line's file. A failure here comes after the lines
// before it are stored, as it would one by one.
std::optional<BuildJob> ManifestBuild::read_job(Line line) {
    BuildJob job;
    job.line = std::move(line);
    const std::string& written = job.line.parsed.path;
    if (written.empty()) return job;
    const std::string path = beside(written);
    // Only a regular file is opened: a FIFO or device is never waited on.
    auto file = InputFile::open_to_take_whole(path);
    if (!file && platform::path_exists(path) && !platform::is_directory(path))
        fail(job.line, format_text("%s is not a regular file", path.c_str()));
    if (!file) fail(job.line, format_text("can't open %s", path.c_str()));
    if (wad_.is(*file))
        fail(job.line, format_text("will not read %s: it is the new WAD file being written", path.c_str()));
    if (is_raw_file(written)) {
        job.store = BuildJob::Store::raw;
    } else {
        const auto kind = converted_kind(job.line);
        if (!kind)
            fail(job.line, format_text("no converter for %s (an entry's raw data goes in a .DRI file)", path.c_str()));
        job.kind = *kind;
        if (job.kind == rawgen::InputKind::Pnames || job.kind == rawgen::InputKind::Texture)
            job.context.patch_names = patch_names_;
        job.store = BuildJob::Store::converted;
        job.context.file_name = path;
        job.context.padded = false;
        if (is_image(job.kind)) {
            try {
                job.context.offsets = picture_offsets_beside(path);
            } catch (const Failure& failure) {
                fail(job.line, failure.message());
            }
            job.context.palette = palette_;
        }
    }
    if (job.kind == rawgen::InputKind::Map) {
        map_.emplace(std::move(*file));
        map_line_ = job.line;
        return std::nullopt;
    }
    const auto size = static_cast<std::size_t>(std::max<std::int64_t>(file->size(), 0));
    if (static_cast<std::int64_t>(size) > wad_.room())
        fail(job.line, format_text("new WAD file %s would be larger than 2 GB", wad_.path().c_str()));
    job.bytes.resize(size);
    if (file->read_at(job.bytes.data(), size, 0) != static_cast<long>(size))
        fail(job.line, format_text("%s changed while it was read", path.c_str()));
    return job;
}

std::optional<BuildJob> ManifestBuild::next_map_job() {
    BuildJob job;
    job.line = map_line_;
    job.kind = rawgen::InputKind::Map;
    job.context.file_name = beside(map_line_.parsed.path);
    job.context.padded = false;
    rawgen::MapPiece piece;
    const rawgen::MapPieces::Next next = map_->next(piece);
    job.bytes = std::move(piece.text);
    job.slot = piece.slot;
    job.goes_on = piece.goes_on;
    switch (next) {
        case rawgen::MapPieces::Next::section: job.store = BuildJob::Store::map_section; return job;
        case rawgen::MapPieces::Next::end: job.store = BuildJob::Store::map_end; break;
        case rawgen::MapPieces::Next::whole: {
            // The whole text, read again from its start.
            job.store = BuildJob::Store::converted;
            job.bytes = read_whole(job.line, job.context.file_name);
            break;
        }
    }
    job.bytes.shrink_to_fit();
    map_.reset();
    return job;
}

// A section that did not convert alone: the whole text is converted, as
// rawgen would, and stored, or its failure is the run's.
void ManifestBuild::store_map_whole(const Line& line) {
    const std::string path = beside(line.parsed.path);
    const std::vector<std::uint8_t> bytes = read_whole(line, path);
    rawgen::ConversionContext context;
    context.file_name = path;
    context.padded = false;
    BuildJob whole;
    whole.line = line;
    whole.store = BuildJob::Store::converted;
    whole.kind = rawgen::InputKind::Map;
    whole.context = context;
    commit_read(whole, rawgen::convert(rawgen::InputKind::Map, bytes, context));
    map_done_line_ = line.number;
}

void ManifestBuild::drop_stored_map() {
    if (map_in_wad_) wad_.rewind_data(map_in_wad_->start);
    map_in_wad_.reset();
}

// A piece's records follow the section's records before them; a section
// out of its entry's order, or one the new WAD has no room for, has the
// whole text stored instead (which fails as storing it at the end would).
void ManifestBuild::store_map_piece(const Line& line, std::size_t slot, bool goes_on,
                                    std::span<const std::uint8_t> records) {
    if (!map_in_wad_) map_in_wad_ = MapInWad{wad_.data_end()};
    MapInWad& map = *map_in_wad_;
    const bool in_order = goes_on ? slot + 1 == map.next_slot : slot >= map.next_slot;
    if (!in_order || static_cast<std::int64_t>(records.size()) > wad_.room()) return store_map_whole(line);
    for (; map.next_slot <= slot; ++map.next_slot) {
        map.positions[map.next_slot] = wad_.data_end();
        map.lengths[map.next_slot] = 0;
    }
    wad_.append_buffered(records.data(), records.size());
    map.lengths[slot] += static_cast<std::int32_t>(records.size());
}

void ManifestBuild::store_map_end(const Line& line) {
    if (!map_in_wad_) map_in_wad_ = MapInWad{wad_.data_end()};
    MapInWad& map = *map_in_wad_;
    for (; map.next_slot < kMapSlots; ++map.next_slot) map.positions[map.next_slot] = wad_.data_end();
    record(0, 0, line.parsed.name);
    for (std::size_t slot = 0; slot < kMapSlots; ++slot)
        record(map.positions[slot], map.lengths[slot], EntryName::from_text(kMapSectionFormats[slot].name));
    map_in_wad_.reset();
}

void ManifestBuild::store_bytes(const Line& line, const EntryName& name, const std::uint8_t* data, std::size_t size) {
    if (static_cast<std::int64_t>(size) > wad_.room())
        fail(line, format_text("new WAD file %s would be larger than 2 GB", wad_.path().c_str()));
    const std::int32_t position = wad_.data_end();
    wad_.append_buffered(data, size);
    record(position, static_cast<std::int64_t>(size), name);
}

void ManifestBuild::commit(const BuildJob& job, BuildResult& result) {
    if (job.ahead && !result.read) {
        // Read here, as one core reads it: a failure is this line's.
        const auto read = read_job(job.line);
        return commit_read(*read, compute_job(*read, written_).conversion);
    }
    if (job.ahead && job.store == BuildJob::Store::raw) {
        const auto bytes = *result.raw->contents();
        return store_bytes(job.line, job.line.parsed.name, bytes.data(), bytes.size());
    }
    commit_read(job, result.conversion);
}

void ManifestBuild::commit_read(const BuildJob& job, const rawgen::ConversionResult& result) {
    const Line& line = job.line;
    switch (job.store) {
        // A marker has position 0, as the map markers of new mode.
        case BuildJob::Store::empty: return record(0, 0, line.parsed.name);
        case BuildJob::Store::raw: return store_bytes(line, line.parsed.name, job.bytes.data(), job.bytes.size());
        case BuildJob::Store::map_section: {
            if (map_done_line_ == line.number) return;
            const auto records = rawgen::piece_records(result, job.slot);
            if (!records) return store_map_whole(line);
            return store_map_piece(line, job.slot, job.goes_on, *records);
        }
        case BuildJob::Store::map_end:
            if (map_done_line_ == line.number) return;
            return store_map_end(line);
        case BuildJob::Store::converted:
            if (job.kind != rawgen::InputKind::Map) break;
            if (map_done_line_ == line.number) return;
            // Sections stored before the text proved whole-only are dropped.
            drop_stored_map();
            break;
    }
    if (result.failure) fail(line, result.failure->message());
    if (!result.converted) {
        std::string said;
        for (const auto& shown : result.lines) said += shown.text;
        while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
        if (said.empty()) said = "Can't convert.";
        // The file is named once: some converters' messages name it already.
        if (said.find(job.context.file_name) == std::string::npos) said = job.context.file_name + ": " + said;
        fail(line, said);
    }
    if (job.kind == rawgen::InputKind::Map) return store_map(line, result.data);
    if (!result.appended_patch_names.empty()) {
        // The build changes no file: rawgen appends new patch names to PNAMES.TXT.
        std::string names;
        for (const auto& name : result.appended_patch_names) names += (names.empty() ? "" : ", ") + name;
        fail(line, format_text("%s names patches the manifest's PNAMES lacks: %s (rawgen adds them to PNAMES.TXT)",
                               job.context.file_name.c_str(), names.c_str()));
    }
    store_bytes(line, line.parsed.name, result.data.data(), result.data.size());
}

// The map raw entry file's sections, by its table: the marker, then always
// the ten entries in their order.
void ManifestBuild::store_map(const Line& line, const std::vector<std::uint8_t>& data) {
    if (data.size() < MapSectionTable::kSize) fail(line, "no whole map text");
    const MapSectionTable table = MapSectionTable::decode(data.data());
    if (table.first_slot_past(static_cast<std::int64_t>(data.size())))
        fail(line, "the map's sections do not fit its data");
    record(0, 0, line.parsed.name);
    for (std::size_t slot = 0; slot < kMapSlots; ++slot)
        store_bytes(line, EntryName::from_text(kMapSectionFormats[slot].name), data.data() + table.positions[slot],
                    table.lengths[slot]);
}

void ManifestBuild::store_all(InputFile& manifest) {
    WadHeader placeholder;
    placeholder.identification = {kind_ == ArchiveKind::iwad ? std::uint8_t('I') : std::uint8_t('P'), 'W', 'A', 'D'};
    wad_.write_placeholder(placeholder);
    ManifestLines lines(manifest, manifest_path_);
    ComputePool pool(compute_threads(kMostComputeThreads));
    // The new WAD is never read as an input (it is refused by identity), so
    // the next window is read while this one is stored.
    run_ordered_jobs<BuildJob, BuildResult>(
        pool, PlanAhead::yes, [&](std::vector<BuildJob>& window) { return plan(lines, window); },
        [this](const BuildJob& job) { return compute_job(job, written_); },
        [&](const BuildJob& job, BuildResult& result) { commit(job, result); });
}

}  // namespace

void build_from_manifest(const std::string& manifest_path, InputFile& manifest, NewWad& wad, Console& console) {
    ManifestBuild build(manifest_path, wad);
    build.survey(manifest);
    manifest.seek(0);
    build.store_all(manifest);
    console.print("Wrote %s from %s.\n", wad.path().c_str(), manifest_path.c_str());
}

}  // namespace wad::wadput
