// The converter's driver: banner and confirmation, then one sorted walk of
// the current directory in which each PCX, PNG, WAV, MAP, MUS and MIDI file
// and texture text is read, converted and written to its raw entry file. The
// exit status is 1 when any file was refused or failed.
#include "rawgen/rawgen.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/console_run.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/ordered_jobs.h"
#include "common/platform.h"
#include "common/shown_text.h"
#include "rawgen/base_name_clash.h"
#include "rawgen/command_line.h"
#include "rawgen/converters.h"
#include "rawgen/convertible_name.h"
#include "rawgen/image_file_check.h"
#include "rawgen/map_conversion.h"
#include "rawgen/map_pieces.h"
#include "rawgen/picture_header_file.h"
#include "rawgen/replacing_file.h"
#include "rawgen/run_palette.h"
#include "rawgen/texture_conversion.h"

namespace wad::rawgen {

namespace {

// Converting needs little beside the thread that reads and writes the
// files: more threads only add memory (each its own heap).
constexpr unsigned kMostComputeThreads = 3;
// A window of conversions: at most this many files, and this many bytes
// read (a larger file makes a window of its own).
constexpr std::size_t kWindowFiles = 32;
constexpr std::size_t kWindowBytes = 1 << 20;

bool confirmed(Console& console) {
    console.print("RAWGEN - DOOM WAD resource conversion utility 1.1\n");
    console.print("         Please see RAWGEN.DOC for more information.\n\n");
    console.print("         Ready to convert files ? (enter 'Y' to begin) : ");
    const auto answer = console.read_line();
    return answer && !answer->empty() && ((*answer)[0] == 'Y' || (*answer)[0] == 'y');
}

// One file of the walk, read: what its conversion is given.
struct FileToConvert {
    ConvertibleName name;
    // Other files of the base name, which would write its raw entry file
    // too (an edit lost to the later one): then none is read or converted.
    std::vector<std::string> same_base;
    std::optional<Failure> header_failure;  // the picture header file did not scan
    bool opened = false;                    // the input could be opened
    std::string open_cause;                 // why not, when it is no regular file
    std::string image_refusal;              // an image refused by its header or size, before it was read
    std::vector<std::uint8_t> bytes;
    ConversionContext context;
    // A map text larger than a piece goes in pieces of whole lines
    // (MapPieces), then its "[END]" (end); where it cannot be cut so, the
    // rest is its whole text read again (rest). `map` tells one text's parts.
    enum class Part { whole, piece, end, rest } part = Part::whole;
    std::size_t map = 0;
    std::size_t slot = 0;    // piece: its section
    bool goes_on = false;    // piece: continues the section of the piece before
    bool continued = false;  // piece: the next piece continues its section
};

// The raw entry file of a map text converted in pieces, as far as written.
struct MapWriting {
    std::size_t map = SIZE_MAX;
    std::optional<ReplacingFile> output;
    bool done = false;        // written whole, committed, or failed: its other parts pass
    std::size_t printed = 0;  // console lines shown, the first of the whole conversion's lines
    std::size_t written = 0;  // bytes written
    // The section's records until it is read whole, written then in one
    // piece as the whole conversion writes it (the first after a table of
    // zeros, filled in at the end).
    std::vector<std::uint8_t> section;
    std::uint32_t length = MapSectionTable::kSize;  // of the data made
    std::uint32_t section_start = 0;
    MapSectionTable table;
};

// The message of a conversion whose input or output cannot be opened.
const char* open_failure(InputKind kind) { return kind == InputKind::Map ? "Can't open files." : "Can't convert."; }

class DirectoryConversion {
public:
    DirectoryConversion(const DirectoryListing& listing, Console& console, const RawgenOptions& options)
        : listing_(listing), console_(console), options_(options) {}

    // Reads the next files of the listing into the window.
    NextWindow plan(std::vector<FileToConvert>& window, std::size_t most_files) {
        // A file weighs its bytes and about as many made of them. One that
        // would pass the window's bytes is left unread for the next window,
        // where it may be alone.
        std::size_t bytes = 0;
        while (window.size() < most_files && bytes < kWindowBytes) {
            if (pieces_) {
                window.push_back(next_piece());
                bytes += 2 * window.back().bytes.size();
                continue;
            }
            if (next_ == listing_.size()) break;
            const DirectoryListing::Entry entry = listing_[next_];
            // A subdirectory named like a convertible file is no input: passed over.
            const auto name = entry.is_directory ? std::nullopt : convertible_name(entry.name);
            if (!name) {
                ++next_;
                continue;
            }
            auto file = read_file(*name, window.empty() ? SIZE_MAX : kWindowBytes - bytes);
            if (!file) return NextWindow::now;
            ++next_;
            bytes += 2 * file->bytes.size();
            window.push_back(std::move(*file));
        }
        if (!pieces_ && next_ == listing_.size()) return NextWindow::none;
        // A window larger than the room of one (a large map text alone) is
        // committed before more is read.
        return bytes > kWindowBytes ? NextWindow::after_commit : NextWindow::now;
    }

    // Prints and writes one conversion. A failure that concerns the file
    // (its input cannot be opened, its output cannot be created or written,
    // a line cannot be scanned) ends that file's conversion, which leaves no
    // raw entry file; the walk goes on with the next file.
    void commit(FileToConvert& file, const ConversionResult& result) {
        // The input's bytes are done with once converted.
        std::vector<std::uint8_t>().swap(file.bytes);
        try {
            if (file.part != FileToConvert::Part::whole) {
                write_map_part(file, result);
            } else if (!write(file, result)) {
                all_converted_ = false;
            }
        } catch (const Failure& failure) {
            print_failure(console_, failure, false);
            all_converted_ = false;
            // A map's temporary goes at once, as a whole conversion's does.
            if (file.part != FileToConvert::Part::whole && map_) {
                map_->done = true;
                map_->output.reset();
            }
        }
    }

    bool all_converted() const { return all_converted_; }

private:
    // Nothing when its bytes would weigh more than `room`: it is not read.
    std::optional<FileToConvert> read_file(const ConvertibleName& name, std::size_t room) {
        FileToConvert file;
        file.context.file_name = name.found;
        file.context.midi_to_mus = options_.midi_to_mus;
        file.same_base = files_of_the_same_base(name, listing_);
        // A file refused for its base name is not read; texture texts are
        // read when their turn comes, as one may extend PNAMES.TXT for the
        // files after it.
        if (!file.same_base.empty() || converted_in_walk_order(name.kind)) {
            file.name = name;
            return file;
        }
        if (name.kind == InputKind::Pcx || name.kind == InputKind::Png) {
            try {
                file.context.offsets = read_picture_header(name.base, listing_);
            } catch (const Failure& failure) {
                file.header_failure = failure;
            }
            file.context.palette = palette_.read();
        }
        if (!file.header_failure) {
            if (auto input = InputFile::open(name.found, &file.open_cause)) {
                if (name.kind == InputKind::Map && input->size() > static_cast<std::int64_t>(MapPieces::kPieceBytes)) {
                    pieces_.emplace(std::move(*input));
                    pieces_name_ = name;
                    pieces_map_ = next_;
                    pieces_started_ = false;
                    return next_piece();
                }
                if (static_cast<std::size_t>(std::max<std::int64_t>(input->size(), 0)) > room / 2) return std::nullopt;
                file.opened = true;
                const bool image = name.kind == InputKind::Pcx || name.kind == InputKind::Png;
                if (!image || image_file_acceptable(name.kind, file.context.offsets.has_value(), *input,
                                                    file.image_refusal))
                    file.bytes = read_rest(*input);
            }
        }
        file.name = name;
        return file;
    }

    // The next part of the map text being cut into pieces.
    FileToConvert next_piece() {
        FileToConvert job;
        job.name = pieces_name_;
        job.context.file_name = pieces_name_.found;
        job.context.midi_to_mus = options_.midi_to_mus;
        job.opened = true;
        job.map = pieces_map_;
        MapPiece piece;
        switch (pieces_->next(piece)) {
            case MapPieces::Next::section:
                job.part = FileToConvert::Part::piece;
                job.bytes = std::move(piece.text);
                job.bytes.shrink_to_fit();
                job.slot = piece.slot;
                job.goes_on = piece.goes_on;
                job.continued = piece.continued;
                pieces_started_ = true;
                return job;
            case MapPieces::Next::end: job.part = FileToConvert::Part::end; break;
            case MapPieces::Next::whole:
                job.part = pieces_started_ ? FileToConvert::Part::rest : FileToConvert::Part::whole;
                job.bytes = whole_text(job.name, job.open_cause, job.opened);
                break;
        }
        pieces_.reset();
        return job;
    }

    // A map text read whole, as a file of the walk is read.
    static std::vector<std::uint8_t> whole_text(const ConvertibleName& name, std::string& open_cause, bool& opened) {
        auto input = InputFile::open(name.found, &open_cause);
        opened = input.has_value();
        return input ? read_rest(*input) : std::vector<std::uint8_t>();
    }

    // Shows and writes a part of a map text converted in pieces: each
    // section's line once its records are written, the table once "[END]"
    // came. A piece that did not convert as that part of the whole text
    // does has the whole text converted, shown and written on from where the
    // pieces left off, which shows what the whole conversion shows.
    void write_map_part(const FileToConvert& file, const ConversionResult& result) {
        if (!map_ || map_->map != file.map) {
            map_.emplace();
            map_->map = file.map;
            console_.begin_result_line("Converting %s... ", shown(file.name.found).c_str());
            const std::string target = raw_entry_name(file.name.base);
            auto output = ReplacingFile::create(target);
            if (!output) throw Failure(open_failure(InputKind::Map));
            map_->output.emplace(std::move(*output));
            console_.write("\n");
            map_->printed = 1;
            map_->section.assign(MapSectionTable::kSize, 0);
            // The table is written last, over its place: a file that is
            // written in place (a device) takes the whole conversion.
            if (platform::path_exists(target) && !platform::is_regular_file(target)) return write_whole_map(file);
        }
        if (map_->done) return;
        OutputFile& out = map_->output->out();
        switch (file.part) {
            case FileToConvert::Part::whole: return;
            case FileToConvert::Part::rest: {
                if (!file.opened) {
                    map_->done = true;
                    const std::string cause = file.open_cause.empty() ? std::string() : " (" + file.open_cause + ")";
                    throw Failure(open_failure(InputKind::Map) + cause);
                }
                return write_rest_of_map(result);
            }
            case FileToConvert::Part::end: {
                std::array<std::uint8_t, MapSectionTable::kSize> table{};
                map_->table.encode(table.data());
                map_->done = true;
                out.seek(0);
                out.write(table.data(), table.size());
                map_->output->commit();
                map_->output.reset();
                return;
            }
            case FileToConvert::Part::piece: break;
        }
        const auto records = piece_records(result, file.slot);
        if (!records) return write_whole_map(file);
        if (!file.goes_on) map_->section_start = map_->length;
        map_->section.insert(map_->section.end(), records->begin(), records->end());
        map_->length += static_cast<std::uint32_t>(records->size());
        if (file.continued) return;
        const std::uint32_t count = map_->length - map_->section_start;
        map_->table.positions[file.slot] = map_->section_start;
        map_->table.lengths[file.slot] = count;
        if (!map_->section.empty()) out.write(map_->section.data(), map_->section.size());
        map_->written += map_->section.size();
        map_->section.clear();
        console_.write(map_section_line(file.slot, static_cast<long>(count)));
        ++map_->printed;
    }

    // The whole text read and converted here, then shown and written on.
    void write_whole_map(const FileToConvert& file) {
        std::string cause;
        bool opened = false;
        const std::vector<std::uint8_t> text = whole_text(file.name, cause, opened);
        if (!opened) {
            map_->done = true;
            throw Failure(open_failure(InputKind::Map) + (cause.empty() ? std::string() : " (" + cause + ")"));
        }
        write_rest_of_map(convert(InputKind::Map, text, file.context));
    }

    // The lines and data of the whole conversion the pieces have not shown
    // and written yet.
    void write_rest_of_map(const ConversionResult& whole) {
        map_->done = true;
        const bool zeros_written = map_->written > 0;  // the pieces' table, to be filled in
        OutputFile& out = map_->output->out();
        for (std::size_t i = map_->printed; i < whole.lines.size(); ++i) {
            const ConversionLine& line = whole.lines[i];
            if (line.at > map_->written) out.write(whole.data.data() + map_->written, line.at - map_->written);
            map_->written = std::max(map_->written, line.at);
            console_.write(line.text);
        }
        if (whole.data.size() > map_->written) out.write(whole.data.data() + map_->written, whole.data.size() - map_->written);
        if (whole.failure) throw *whole.failure;
        if (!whole.converted) {
            all_converted_ = false;
            map_->output.reset();
            return;
        }
        if (zeros_written && whole.data.size() >= MapSectionTable::kSize) {
            out.seek(0);
            out.write(whole.data.data(), MapSectionTable::kSize);
        }
        map_->output->commit();
        map_->output.reset();
        console_.write(whole.closing);
    }

    // True when the raw entry file was written.
    bool write(const FileToConvert& file, const ConversionResult& result) {
        if (file.header_failure) throw *file.header_failure;
        if (file.same_base.empty() && converted_in_walk_order(file.name.kind))
            return convert_texture_file(file.name, listing_, console_);
        console_.begin_result_line("Converting %s... ", shown(file.name.found).c_str());
        if (!file.same_base.empty()) {
            console_.print("Can't convert %s: %s.\n", shown(file.name.found).c_str(),
                           same_base_cause(file.name, file.same_base).c_str());
            return false;
        }
        if (!file.opened) {
            const std::string cause = file.open_cause.empty() ? std::string() : " (" + file.open_cause + ")";
            throw Failure(open_failure(file.name.kind) + cause);
        }
        auto output = ReplacingFile::create(raw_entry_name(file.name.base));
        if (!output) throw Failure(open_failure(file.name.kind));
        // The data is written up to each line before the line is shown.
        OutputFile& out = output->out();
        std::size_t written = 0;
        for (const ConversionLine& line : result.lines) {
            if (line.at > written) out.write(result.data.data() + written, line.at - written);
            written = std::max(written, line.at);
            console_.write(line.text);
        }
        if (result.data.size() > written) out.write(result.data.data() + written, result.data.size() - written);
        if (result.failure) throw *result.failure;
        if (!result.converted) return false;
        output->commit();
        console_.write(result.closing);
        return true;
    }

    const DirectoryListing& listing_;
    Console& console_;
    const RawgenOptions& options_;
    RunPalette palette_;
    std::size_t next_ = 0;  // the next entry of the listing to read
    // The map text being cut into pieces, its name and place in the listing.
    std::optional<MapPieces> pieces_;
    ConvertibleName pieces_name_;
    std::size_t pieces_map_ = 0;
    bool pieces_started_ = false;
    std::optional<MapWriting> map_;  // the last map text converted in pieces
    bool all_converted_ = true;
};

int convert_directory(Console& console, const RawgenOptions& options) {
    console.print("\nReading directory...\n\n");
    // The names are taken before the walk, so the raw entry files it writes
    // are never visited.
    const auto found = platform::directory_entries(".");
    if (!found) throw Failure("Can't read the directory.");
    const DirectoryListing& listing = *found;
    DirectoryConversion conversion(listing, console, options);
    // A link could lead a later input to a raw entry file written before
    // it, which must then be read as it was left: each file is read only
    // once the one before it is written.
    const bool links = listing.any_may_be_link();
    ComputePool pool(links ? 0 : compute_threads(kMostComputeThreads));
    run_ordered_jobs<FileToConvert, ConversionResult>(
        pool, links ? PlanAhead::no : PlanAhead::yes,
        [&](std::vector<FileToConvert>& window) { return conversion.plan(window, links ? 1 : kWindowFiles); },
        [](const FileToConvert& file) {
            if (file.header_failure || !file.opened || !file.same_base.empty()) return ConversionResult{};
            if (file.part == FileToConvert::Part::end) return ConversionResult{};
            if (!file.image_refusal.empty()) return refused_image(file.name.kind, file.image_refusal);
            return convert(file.name.kind, file.bytes, file.context);
        },
        [&](FileToConvert& file, const ConversionResult& result) { conversion.commit(file, result); });
    return conversion.all_converted() ? 0 : 1;
}

}  // namespace

int run_rawgen(const std::vector<std::string>& args, Console& console) {
    const RawgenOptions options = read_command_line(args);
    return run_program(console, [&] { return confirmed(console) ? convert_directory(console, options) : 0; });
}

}  // namespace wad::rawgen
