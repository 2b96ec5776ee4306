// Writes the directory as rows of number, name, size and position: on the
// screen a page at a time with a prompt, or into a listing file with CR LF.
// The screen is paged only when someone is there to answer (input and output
// both terminals); into a pipe or a file every row is printed, so a script
// gets the whole listing.
#include "wadout/listing.h"

#include <cstdio>
#include <optional>

#include "common/failure.h"
#include "common/shown_text.h"
#include "common/wad_directory.h"

namespace wad::wadout {

namespace {

constexpr int kPageRows = 21;
constexpr const char* kHeading = "No.   Entry           Size    Position";
constexpr const char* kRule = "----  --------  ----------  ----------";

bool passes_filter(const std::string& name, const ExportSettings& settings) {
    const std::string& filter = settings.entry_argument;
    if (filter.empty()) return true;
    if (settings.match) return name.compare(0, filter.size(), filter) == 0;
    return name == filter;
}

// One row with its line end; the widest possible row fits the buffer.
std::string row_text(std::int32_t number, const WadEntry& entry, const char* line_end) {
    char row[96];
    const int length = std::snprintf(row, sizeof row, "%4ld  %-8s  %10ld  %10ld%s", static_cast<long>(number),
                                     shown(entry.name.text()).c_str(), static_cast<long>(entry.size),
                                     static_cast<long>(entry.position), line_end);
    return std::string(row, static_cast<std::size_t>(length));
}

// The rows on the screen, with the heading on top of every page and a prompt
// after every full page. True when the user asked to stop.
class ScreenListing {
public:
    explicit ScreenListing(Console& console) : console_(console), paged_(console.interactive()) {}

    bool add(const std::string& row) {  // row ends with its newline
        if (page_rows_ == 0) console_.print("%s\n%s\n", kHeading, kRule);
        console_.write(row);
        ++page_rows_;
        if (!paged_ || page_rows_ < kPageRows) return false;
        console_.print("\nPress ENTER to continue, Q to quit...");
        const auto answer = console_.read_line();
        // The end of input counts as Q: there is nobody left to answer.
        if (!answer || (!answer->empty() && (answer->front() == 'q' || answer->front() == 'Q'))) return true;
        page_rows_ = 0;
        return false;
    }

private:
    Console& console_;
    const bool paged_;
    int page_rows_ = 0;
};

}  // namespace

void list_directory(InputFile& archive, const WadHeader& header, const ExportSettings& settings,
                    Console& console, RunOutputs& outputs) {
    std::optional<OutputFile> file;
    if (!settings.listing_file.empty()) {
        file = outputs.create(settings.listing_file, "could not create directory file %s.");
    }
    ScreenListing screen(console);
    // A directory cut short by the end of the file ends with its last whole
    // record: nothing that was not read is listed.
    DirectoryWalk walk(archive, header);
    std::int32_t listed = 0;
    while (const auto entry = walk.next()) {
        if (!passes_filter(entry->name.text(), settings)) continue;
        const std::string row = row_text(listed + 1, *entry, file ? "\r\n" : "\n");
        ++listed;
        if (file) {
            if (listed == 1) file->write_text(std::string(kHeading) + "\r\n" + kRule + "\r\n");
            file->write_text(row);
        } else if (screen.add(row)) {
            break;
        }
    }
    if (file) file->close();
}

}  // namespace wad::wadout
