// Reads the manifest twice: once for its grammar, its kind, the PLAYPAL
// whose colours the images take and the PNAMES whose names texture texts
// index; then entry by entry, converting and
// storing each file in order.
#include "wadput/whole_build.h"

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "common/failure.h"
#include "common/manifest_format.h"
#include "common/map_format.h"
#include "common/palette.h"
#include "common/platform.h"
#include "common/texture_text.h"
#include "rawgen/converters.h"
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

class ManifestBuild {
public:
    ManifestBuild(const std::string& manifest_path, NewWad& wad) : manifest_path_(manifest_path), wad_(wad) {
        const std::size_t slash = manifest_path.find_last_of('/');
        if (slash != std::string::npos) directory_ = manifest_path.substr(0, slash + 1);
    }

    // The first pass: the kind, and the last PLAYPAL entry's file.
    void survey(InputFile& manifest);
    void store_all(InputFile& manifest);

private:
    std::string beside(const std::string& path) const {
        return path.empty() || path[0] == '/' ? path : directory_ + path;
    }
    [[noreturn]] void fail(const Line& line, const std::string& why) const {
        throw Failure(format_text("%s, line %zu: %s", manifest_path_.c_str(), line.number, why.c_str()));
    }
    void store(const Line& line);
    void store_raw(const Line& line, InputFile& file);
    void store_converted(const Line& line, InputFile& file, rawgen::InputKind kind);
    void store_map(const Line& line, const std::vector<std::uint8_t>& data);
    std::vector<std::uint8_t> read_whole(const Line& line, InputFile& file) const;
    std::vector<std::string> read_patch_names(const Line& line) const;
    // Appends the bytes to the new WAD; returns where they start.
    std::int32_t append(const Line& line, std::span<const BytePiece> pieces, std::int64_t total);
    void record(std::int32_t position, std::int64_t size, const EntryName& name) {
        wad_.add_record(WadEntry{position, static_cast<std::int32_t>(size), name});
    }

    const std::string& manifest_path_;
    NewWad& wad_;
    std::string directory_;  // the manifest's, with its '/'; empty for the current one
    ArchiveKind kind_ = ArchiveKind::pwad;
    bool kind_seen_ = false;
    rawgen::FoundPalette palette_;
    std::vector<std::string> patch_names_;  // of the last PNAMES entry's file
};

void ManifestBuild::survey(InputFile& manifest) {
    static const EntryName kPlaypal = EntryName::from_text("PLAYPAL");
    static const EntryName kPnames = EntryName::from_text("PNAMES");
    ManifestLines lines(manifest, manifest_path_);
    std::optional<Line> pnames;
    std::string playpal;
    while (const auto line = lines.next()) {
        if (line->parsed.type == ManifestLine::Type::kind) {
            kind_ = line->parsed.kind;
            kind_seen_ = true;
        } else if (line->parsed.name == kPlaypal && !line->parsed.path.empty()) {
            playpal = line->parsed.path;
        } else if (line->parsed.name == kPnames && !line->parsed.path.empty()) {
            pnames = *line;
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
    if (!playpal.empty()) palette_ = read_palette(beside(playpal));
    if (palette_.found != rawgen::PaletteRead::Read) palette_ = read_palette(directory_ + kPaletteFileName);
    if (pnames) patch_names_ = read_patch_names(*pnames);
}

// The names of a PNAMES file, as text (.TXT) or as the raw entry; none when
// it cannot be read (its own line reports that in its turn).
std::vector<std::string> ManifestBuild::read_patch_names(const Line& line) const {
    auto file = InputFile::open_if_regular(beside(line.parsed.path));
    if (!file) return {};
    const std::vector<std::uint8_t> bytes = read_whole(line, *file);
    if (!path_has_extension(line.parsed.path, "TXT")) return pnames_names(bytes).value_or(std::vector<std::string>{});
    try {
        return pnames_from_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                file->path())
            .names;
    } catch (const Failure& failure) {
        fail(line, failure.message());
    }
}

std::int32_t ManifestBuild::append(const Line& line, std::span<const BytePiece> pieces, std::int64_t total) {
    if (total > wad_.room())
        fail(line, format_text("new WAD file %s would be larger than 2 GB", wad_.path().c_str()));
    const std::int32_t position = wad_.data_end();
    if (total == 0) return position;
    std::vector<BytePiece> nonempty;
    for (const BytePiece& piece : pieces)
        if (piece.size > 0) nonempty.push_back(piece);
    GatheredWrite write(wad_, std::move(nonempty));
    write.write_next(total);
    return position;
}

void ManifestBuild::store_raw(const Line& line, InputFile& file) {
    const std::int64_t size = file.size();
    if (size > wad_.room())
        fail(line, format_text("new WAD file %s would be larger than 2 GB", wad_.path().c_str()));
    const std::int32_t position = wad_.data_end();
    const std::int64_t copied = wad_.append_data(file, size);
    if (copied != size) fail(line, format_text("%s changed while it was read", file.path().c_str()));
    record(position, size, line.parsed.name);
}

// A picture header file beside an image (".dgh" or ".DGH") makes it a picture.
std::optional<PictureOffsets> picture_offsets_beside(const std::string& image_path) {
    const std::string base = image_path.substr(0, image_path.find_last_of('.'));
    auto offsets = rawgen::read_picture_header_file(base + ".dgh");
    return offsets ? offsets : rawgen::read_picture_header_file(base + ".DGH");
}

void ManifestBuild::store_converted(const Line& line, InputFile& file, rawgen::InputKind kind) {
    rawgen::ConversionContext context;
    context.file_name = file.path();
    context.padded = false;
    if (kind == rawgen::InputKind::Pcx || kind == rawgen::InputKind::Png) {
        try {
            context.offsets = picture_offsets_beside(file.path());
        } catch (const Failure& failure) {
            fail(line, failure.message());
        }
        context.palette = palette_;
    }
    if (kind == rawgen::InputKind::Texture) context.patch_names = patch_names_;
    const std::vector<std::uint8_t> bytes = read_whole(line, file);
    const rawgen::ConversionResult result = rawgen::convert(kind, bytes, context);
    if (result.failure) fail(line, result.failure->message());
    // The build changes no file: rawgen appends new patch names to PNAMES.TXT.
    if (!result.appended_patch_names.empty()) {
        std::string names;
        for (const auto& name : result.appended_patch_names) names += (names.empty() ? "" : ", ") + name;
        fail(line, format_text("%s names patches the manifest's PNAMES lacks: %s (rawgen adds them to PNAMES.TXT)",
                               file.path().c_str(), names.c_str()));
    }
    if (!result.converted) {
        std::string said;
        for (const auto& shown : result.lines) said += shown.text;
        while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
        if (said.empty()) said = "Can't convert.";
        // The file is named once: some converters' messages name it already.
        if (said.find(file.path()) == std::string::npos) said = file.path() + ": " + said;
        fail(line, said);
    }
    if (kind == rawgen::InputKind::Map) return store_map(line, result.data);
    const BytePiece piece{result.data.data(), result.data.size()};
    const auto size = static_cast<std::int64_t>(result.data.size());
    record(append(line, std::span(&piece, 1), size), size, line.parsed.name);
}

std::vector<std::uint8_t> ManifestBuild::read_whole(const Line& line, InputFile& file) const {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::int64_t>(file.size(), 0)));
    if (file.read_at(bytes.data(), bytes.size(), 0) != static_cast<long>(bytes.size()))
        fail(line, format_text("%s changed while it was read", file.path().c_str()));
    return bytes;
}

// The map raw entry file's sections, by its table: the marker, then always
// the ten entries in their order.
void ManifestBuild::store_map(const Line& line, const std::vector<std::uint8_t>& data) {
    if (data.size() < MapSectionTable::kSize) fail(line, "no whole map text");
    const MapSectionTable table = MapSectionTable::decode(data.data());
    if (table.first_slot_past(static_cast<std::int64_t>(data.size())))
        fail(line, "the map's sections do not fit its data");
    record(0, 0, line.parsed.name);
    for (std::size_t slot = 0; slot < kMapSlots; ++slot) {
        const BytePiece piece{data.data() + table.positions[slot], table.lengths[slot]};
        const std::int64_t size = table.lengths[slot];
        record(append(line, std::span(&piece, 1), size), size, EntryName::from_text(kMapSectionFormats[slot].name));
    }
}

void ManifestBuild::store(const Line& line) {
    const std::string& written = line.parsed.path;
    // A marker has position 0, as the map markers of new mode.
    if (written.empty()) return record(0, 0, line.parsed.name);
    const std::string path = beside(written);
    // Only a regular file is opened: a FIFO or device is never waited on.
    auto file = InputFile::open_if_regular(path);
    if (!file && platform::path_exists(path) && !platform::is_directory(path))
        fail(line, format_text("%s is not a regular file", path.c_str()));
    if (!file) fail(line, format_text("can't open %s", path.c_str()));
    if (wad_.is(*file)) fail(line, format_text("will not read %s: it is the new WAD file being written", path.c_str()));
    if (path_has_extension(written, "DRI") || path_has_extension(written, "MUS")) return store_raw(line, *file);
    for (const auto& [extension, kind] : {std::pair{"PCX", rawgen::InputKind::Pcx}, std::pair{"PNG", rawgen::InputKind::Png},
                                          std::pair{"WAV", rawgen::InputKind::Wav}, std::pair{"MAP", rawgen::InputKind::Map},
                                          std::pair{"MID", rawgen::InputKind::Midi}, std::pair{"MIDI", rawgen::InputKind::Midi}})
        if (path_has_extension(written, extension)) return store_converted(line, *file, kind);
    // TEXTURE1.TXT, TEXTURE2.TXT and PNAMES.TXT; other .TXT files have no converter.
    if (const auto text = rawgen::convertible_name(written.substr(written.find_last_of('/') + 1));
        text && (text->kind == rawgen::InputKind::Texture || text->kind == rawgen::InputKind::Pnames))
        return store_converted(line, *file, text->kind);
    fail(line, format_text("no converter for %s (an entry's raw data goes in a .DRI file)", path.c_str()));
}

void ManifestBuild::store_all(InputFile& manifest) {
    WadHeader placeholder;
    placeholder.identification = {kind_ == ArchiveKind::iwad ? std::uint8_t('I') : std::uint8_t('P'), 'W', 'A', 'D'};
    wad_.write_placeholder(placeholder);
    ManifestLines lines(manifest, manifest_path_);
    while (const auto line = lines.next())
        if (line->parsed.type == ManifestLine::Type::entry) store(*line);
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
