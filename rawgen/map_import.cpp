// Header loop and section readers of the text map import.
#include "rawgen/map_import.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/little_endian.h"
#include "common/map_format.h"
#include "rawgen/conversion_files.h"
#include "rawgen/scan_data_string.h"

namespace wad::rawgen {

namespace {

constexpr std::size_t kLineChars = 499;

// The line printed when a section has been read, by slot.
constexpr std::array<const char*, kMapSlots> kSectionMessages = {
    "THINGS : %ld bytes\n", "LINEDEFS : %ld bytes\n", "SIDEDEFS : %ld bytes\n", "VERTEXES: %ld bytes\n",
    "SEGS: %ld bytes\n",    "SSECTORS: %ld bytes\n",  "NODES: %ld bytes\n",     "SECTORS : %ld bytes\n",
    "REJECT : %ld bytes\n", "BLOCKMAP : %ld bytes\n"};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Only spaces, tabs and line ends (or nothing, when a NUL cut the line).
// Looked at from the end, where a record line shows a character other than
// those after its line end: so it takes one to three looks, not a walk over
// its leading spaces.
bool is_blank_line(std::string_view line) {
    for (auto c = line.rbegin(); c != line.rend(); ++c)
        if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n') return false;
    return true;
}

// Reads the text through Lines (FileLines, or MapText in memory), writes
// through Out (an OutputFile, or MapBytes in memory) and prints through
// Messages (the Console, or MapMessages that keep the lines for later).
// Records are gathered and written a few kilobytes at a time, not one call
// each; what is gathered is written before anything is printed or thrown
// and before the table, so every message and failure comes where it came
// when each record was written at once.
template <typename Lines, typename Out, typename Messages>
class MapConversion {
public:
    MapConversion(const ConvertibleName& name, Lines& input, Out& out, Messages& console)
        : name_(name), lines_(input), out_(out), console_(console) {}

    // False, with the message printed, when the text is refused.
    bool run() {
        const std::array<std::uint8_t, MapSectionTable::kSize> zeros{};
        out_.write(zeros.data(), zeros.size());
        length_ = MapSectionTable::kSize;
        if (!advance()) return ends_early();
        for (;;) {
            bool matched = false;
            for (const MapSectionFormat& section : kMapSectionFormats) {
                if (!current_.starts_with(section.header())) continue;
                matched = true;
                const bool hex = section.hex_lines() || is_hex_form_header(current_, section);
                if (!read_section(section, hex)) return ends_early();
            }
            if (current_.starts_with(kMapEnd)) break;
            // A line no header matched would be tested again and again.
            if (!matched) return refuse_line();
        }
        std::array<std::uint8_t, MapSectionTable::kSize> table{};
        table_.encode(table.data());
        write_gathered();
        out_.seek(0);
        out_.write(table.data(), table.size());
        return true;
    }

private:
    // The next line piece becomes the current line; false at the end. A
    // byte-order mark before the first line (as Windows editors save UTF-8)
    // is passed over.
    bool advance() {
        if (line_ended_) ++line_number_;
        const std::int64_t start = lines_.position();
        if (!reading([&] { return lines_.read_line(kLineChars, current_); })) return false;
        const std::int64_t consumed = lines_.position() - start;
        if (start == 0 && current_.starts_with(kByteOrderMark)) current_.remove_prefix(kByteOrderMark.size());
        line_ended_ = consumed < static_cast<std::int64_t>(kLineChars) || ends_in_line_feed(consumed);
        return true;
    }

    // Whether the piece just read (consumed bytes long) ended a line: its
    // last byte is a line feed. The piece shows it unless a NUL cut it.
    bool ends_in_line_feed(std::int64_t consumed) {
        if (static_cast<std::int64_t>(current_.size()) == consumed) return current_.ends_with('\n');
        std::uint8_t last = 0;
        return reading([&] { return lines_.read_at(&last, 1, lines_.position() - 1); }) == 1 && last == '\n';
    }

    // Reads the section's lines, records or hex lines, up to the next line
    // that begins with '['; false when the text ends first.
    bool read_section(const MapSectionFormat& section, bool hex) {
        const std::uint32_t position = length_;
        std::uint32_t count = 0;
        for (;;) {
            if (!advance()) return false;
            if (!current_.empty() && current_[0] == '[') break;
            // A line of blanks writes nothing (editors leave them between records).
            if (is_blank_line(current_)) continue;
            count += hex ? write_hex_line() : write_record(section);
        }
        table_.positions[section.slot] = position;
        table_.lengths[section.slot] = count;
        say(kSectionMessages[section.slot], static_cast<long>(count));
        return true;
    }

    std::uint32_t write_record(const MapSectionFormat& section) {
        // Made where it is gathered; the largest record (NODES) is 28 bytes.
        const auto size = scan_map_record(current_, section.letters, room_for(32));
        if (!size) {
            write_gathered();
            throw Failure(scanning_error_message(name_.found, line_number_, current_));
        }
        return gather(*size);
    }

    std::uint32_t write_hex_line() {
        hex_line_bytes(current_, hex_bytes_);
        if (!hex_bytes_.empty()) std::memcpy(room_for(hex_bytes_.size()), hex_bytes_.data(), hex_bytes_.size());
        return gather(hex_bytes_.size());
    }

    // Where the next `size` bytes are made, after what is gathered.
    std::uint8_t* room_for(std::size_t size) {
        if (gathered_ + size > gathering_.size()) write_gathered();
        return gathering_.data() + gathered_;
    }

    // The `size` bytes made there join what is gathered.
    std::uint32_t gather(std::size_t size) {
        gathered_ += size;
        length_ += static_cast<std::uint32_t>(size);
        return static_cast<std::uint32_t>(size);
    }

    void write_gathered() {
        out_.write(gathering_.data(), gathered_);
        gathered_ = 0;
    }

    // A read of the text that fails throws; what is gathered is written
    // first, so that a write that would have failed before it still does.
    template <typename Read>
    auto reading(Read read) {
        try {
            return read();
        } catch (...) {
            write_gathered();
            throw;
        }
    }

    template <typename... Args>
    void say(const char* format, Args... args) {
        write_gathered();
        console_.print(format, args...);
    }

    bool ends_early() {
        say("Map file %s ends before [END].\n", name_.found.c_str());
        return false;
    }

    bool refuse_line() {
        std::string shown(current_);
        while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
        say("Map file %s holds a line that is no section header: %s\n", name_.found.c_str(), shown.c_str());
        return false;
    }

    const ConvertibleName& name_;
    Lines& lines_;
    Out& out_;
    Messages& console_;
    std::string_view current_;  // of the text the Lines hold, up to the next read
    long line_number_ = 0;     // of the current line, from 1
    bool line_ended_ = true;   // the piece read last ended its line
    std::vector<std::uint8_t> hex_bytes_;  // a hex line's bytes, kept from line to line
    // Records and hex lines' bytes not yet written (a hex line has at most
    // 250 bytes, so one always fits).
    std::array<std::uint8_t, 4096> gathering_;
    std::size_t gathered_ = 0;
    std::uint32_t length_ = 0;
    MapSectionTable table_;
};

// An open map text file read line by line, each line a view of the file's
// buffer (or of a copy of a line that crosses the buffer's end).
class FileLines {
public:
    explicit FileLines(InputFile& file) : file_(file) {}

    bool read_line(std::size_t max_chars, std::string_view& line) { return file_.read_line(max_chars, line, spill_); }
    std::int64_t position() const { return file_.position(); }
    long read_at(std::uint8_t* into, std::size_t count, std::int64_t offset) {
        return file_.read_at(into, count, offset);
    }

private:
    InputFile& file_;
    std::string spill_;
};

// A map text held in memory, read line by line as InputFile reads it, each
// line a view of the text.
class MapText {
public:
    explicit MapText(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    bool read_line(std::size_t max_chars, std::string_view& line) {
        if (next_ >= bytes_.size()) return false;
        const auto* start = reinterpret_cast<const char*>(bytes_.data() + next_);
        const LinePiece piece = line_piece(start, std::min(bytes_.size() - next_, max_chars));
        next_ += piece.length;
        line = cut_at_nul(start, piece.length);
        return true;
    }
    std::int64_t position() const { return static_cast<std::int64_t>(next_); }
    long read_at(std::uint8_t* into, std::size_t count, std::int64_t offset) const {
        if (offset < 0 || static_cast<std::size_t>(offset) >= bytes_.size()) return 0;
        const std::size_t got = std::min(count, bytes_.size() - static_cast<std::size_t>(offset));
        std::memcpy(into, bytes_.data() + offset, got);
        return static_cast<long>(got);
    }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t next_ = 0;
};

// Thrown by MapBytes when the data would pass its limit.
struct DataLimitPassed {};

// The raw entry file's bytes in memory, written as OutputFile writes them,
// up to a limit.
class MapBytes {
public:
    MapBytes(std::vector<std::uint8_t>& bytes, std::size_t limit) : bytes_(bytes), limit_(limit) {}
    void write(const void* data, std::size_t count) {
        if (count == 0) return;
        if (at_ + count > limit_) throw DataLimitPassed{};
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        if (at_ == bytes_.size()) {
            bytes_.insert(bytes_.end(), bytes, bytes + count);  // at the end, as all but the table: no zeros first
        } else {
            if (bytes_.size() < at_ + count) bytes_.resize(at_ + count);
            std::memcpy(bytes_.data() + at_, data, count);
        }
        at_ += count;
    }
    void seek(std::int64_t offset) { at_ = static_cast<std::size_t>(offset); }
    std::size_t size() const { return bytes_.size(); }

private:
    std::vector<std::uint8_t>& bytes_;
    const std::size_t limit_;
    std::size_t at_ = 0;
};

// The console lines of a conversion, each kept with how many bytes had been
// written before it.
class MapMessages {
public:
    MapMessages(PreparedMap& map, const MapBytes& bytes) : map_(map), bytes_(bytes) {}
    template <typename... Args>
    void print(const char* format, Args... args) {
        map_.events.push_back(PreparedMap::Event{bytes_.size(), format_text(format, args...), std::nullopt});
    }

private:
    PreparedMap& map_;
    const MapBytes& bytes_;
};

}  // namespace

namespace {

template <typename Lines>
void run_prepared(const ConvertibleName& name, Lines& lines, std::size_t data_limit, PreparedMap& map) {
    MapBytes bytes(map.data, data_limit);
    MapMessages messages(map, bytes);
    MapConversion conversion(name, lines, bytes, messages);
    try {
        map.finished = conversion.run();
    } catch (const Failure& failure) {
        map.events.push_back(PreparedMap::Event{bytes.size(), {}, failure});
    }
}

}  // namespace

PreparedMap prepare_map(const ConvertibleName& name, const std::vector<std::uint8_t>& text) {
    PreparedMap map;
    map.data.reserve(text.size() / 4);
    MapText lines(text);
    run_prepared(name, lines, SIZE_MAX, map);
    return map;
}

PreparedMap prepare_map(const ConvertibleName& name, std::shared_ptr<InputFile> text, std::size_t data_limit) {
    PreparedMap map;
    // Reserved, not touched: only the bytes written take memory.
    map.data.reserve(static_cast<std::size_t>(std::min<std::int64_t>(text->size() / 2, data_limit)));
    try {
        FileLines lines(*text);
        run_prepared(name, lines, data_limit, map);
    } catch (const DataLimitPassed&) {
        PreparedMap abandoned;
        abandoned.abandoned_text = std::move(text);
        return abandoned;
    }
    return map;
}

namespace {

// The conversion straight from the open text into the raw entry file,
// committed when the text was whole.
bool convert_into(const ConvertibleName& name, InputFile& text, ReplacingFile& output, Console& console) {
    FileLines lines(text);
    MapConversion conversion(name, lines, output.out(), console);
    if (!conversion.run()) return false;
    output.commit();
    return true;
}

}  // namespace

bool import_prepared_map(const ConvertibleName& name, Console& console, const std::function<PreparedMap()>& take) {
    console.begin_result_line("Converting %s... ", name.found.c_str());
    auto output = ReplacingFile::create(raw_entry_name(name.base));
    if (!output) throw Failure("Can't open files.");
    console.print("\n");
    const PreparedMap map = take();
    OutputFile& out = output->out();
    if (map.abandoned_text) {
        // Converted here after all, from the start of the file the
        // conversion had open.
        map.abandoned_text->seek(0);
        return convert_into(name, *map.abandoned_text, *output, console);
    }
    // The writes of the conversion, the section table last, with each line
    // printed where the conversion printed it.
    const std::array<std::uint8_t, MapSectionTable::kSize> zeros{};
    out.write(zeros.data(), zeros.size());
    std::size_t written = std::min(map.data.size(), zeros.size());
    const auto write_to = [&](std::size_t end) {
        if (end > written) out.write(map.data.data() + written, end - written);
        written = std::max(written, end);
    };
    for (const PreparedMap::Event& event : map.events) {
        write_to(event.at);
        if (event.failure) throw *event.failure;
        console.write(event.text);
    }
    write_to(map.data.size());
    if (!map.finished) return false;
    out.seek(0);
    out.write(map.data.data(), zeros.size());
    output->commit();
    return true;
}

bool import_map(const ConvertibleName& name, Console& console) {
    ConversionFiles files = open_conversion_files(name, console, "Can't open files.");
    console.print("\n");
    return convert_into(name, files.input, files.output, console);
}

}  // namespace wad::rawgen
