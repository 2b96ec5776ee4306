// Finding the picture header file in the directory's listing and reading
// its first line.
#include "rawgen/picture_header_file.h"

#include <algorithm>
#include <string_view>

#include "common/ascii_case.h"
#include "common/files.h"
#include "common/failure.h"
#include "rawgen/scan_data_string.h"

namespace wad::rawgen {

namespace {

constexpr std::size_t kHeaderLineChars = 99;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The picture header file under any case of its extension, as the listing
// holds it: wadout writes ".dgh", and ".DGH" is the spelling of upper-case
// file names; those two are tried first, then the others in sorted order.
std::optional<std::string> picture_header_name(const std::string& base, const DirectoryListing& listing) {
    const std::string prefix = base + ".";
    auto named = [&](const std::string& extension) {
        const std::string name = prefix + extension;
        const std::size_t at = listing.lower_bound(name);
        return at < listing.size() && listing[at].name == name && !listing[at].is_directory;
    };
    for (const char* extension : {"DGH", "dgh"})
        if (named(extension)) return prefix + extension;
    for (std::size_t at = listing.lower_bound(prefix); at < listing.size(); ++at) {
        const DirectoryListing::Entry entry = listing[at];
        if (!entry.name.starts_with(prefix)) break;
        if (!entry.is_directory && equal_ignoring_ascii_case(entry.name.substr(prefix.size()), "dgh"))
            return std::string(entry.name);
    }
    return std::nullopt;
}

}  // namespace

std::optional<PictureOffsets> read_picture_header_file(const std::string& name) {
    auto file = InputFile::open(name);
    if (!file) return std::nullopt;
    std::string line;
    file->read_line(kHeaderLineChars, line);
    // A byte-order mark before the line (as Windows editors save UTF-8) is no field.
    if (line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
    const auto fields = scan_data_string(line, "dddd");
    if (!fields) throw Failure(scanning_error_message(file->path(), 1, line));
    return PictureOffsets{(*fields)[2].number, (*fields)[3].number};
}

// An empty file is scanned as an empty line and so fails with the scanning
// error, which names the file.
std::optional<PictureOffsets> read_picture_header(const std::string& base, const DirectoryListing& listing) {
    const auto name = picture_header_name(base, listing);
    return name ? read_picture_header_file(*name) : std::nullopt;
}

}  // namespace wad::rawgen
