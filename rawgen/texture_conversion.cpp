// Texture texts and PNAMES texts through common/texture_text.h, and the
// walk's step that reads and writes them with PNAMES.TXT.
#include "rawgen/texture_conversion.h"

#include <optional>

#include "common/ascii_case.h"
#include "common/failure.h"
#include "common/shown_text.h"
#include "common/files.h"
#include "common/texture_text.h"
#include "rawgen/replacing_file.h"

namespace wad::rawgen {

namespace {

// Stands in for a file the listing lacks: the path to create and the name shown in messages. A
// file that is present keeps its own spelling.
constexpr const char* kPnamesText = "PNAMES.TXT";

std::string_view as_text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The bytes are moved into the result first and counted there, since data is empty after the move.
// The newline that ends closing matters: convert_texture_file cuts one character off to put its
// note before it.
ConversionResult written(std::vector<std::uint8_t> data) {
    ConversionResult result;
    result.data = std::move(data);
    result.converted = true;
    result.closing = format_text("Wrote %ld bytes.\n", static_cast<long>(result.data.size()));
    return result;
}

std::string read_text(const std::string& path) {
    auto input = InputFile::open(path);
    if (!input) throw Failure("Can't convert.");
    const std::vector<std::uint8_t> bytes = read_rest(*input);
    return std::string(bytes.begin(), bytes.end());
}

ReplacingFile replacing(const std::string& path) {
    auto file = ReplacingFile::create(path);
    if (!file) throw Failure(format_text("Can't create %s.", path.c_str()));
    return std::move(*file);
}

// The PNAMES text of the directory, as the listing spells it.
std::optional<std::string> pnames_file(const DirectoryListing& listing) {
    // Case is ignored, so a listing can hold several matches, such as PNAMES.TXT and pnames.txt;
    // the first in listing order wins. A directory of that name is passed over.
    for (std::size_t k = 0; k < listing.size(); ++k) {
        const DirectoryListing::Entry entry = listing[k];
        if (!entry.is_directory && equal_ignoring_ascii_case(entry.name, kPnamesText)) return entry.name;
    }
    return std::nullopt;
}

}  // namespace

// Writes no file: the names PNAMES lacks travel back in appended_patch_names, and
// convert_texture_file stores them. Only a Failure becomes part of the result; other exceptions,
// such as a failed allocation, pass through.
ConversionResult convert_texture_text(std::span<const std::uint8_t> text, const std::string& file_name,
                                      std::vector<std::string> patch_names) {
    try {
        TextureBuild build = texture_from_text(as_text(text), file_name, patch_names);
        ConversionResult result = written(std::move(build.bytes));
        result.appended_patch_names = std::move(build.appended);
        return result;
    } catch (const Failure& failure) {
        ConversionResult result;
        result.failure = failure;
        return result;
    }
}

ConversionResult convert_pnames_text(std::span<const std::uint8_t> text, const std::string& file_name) {
    try {
        return written(pnames_from_text(as_text(text), file_name).bytes);
    } catch (const Failure& failure) {
        ConversionResult result;
        result.failure = failure;
        return result;
    }
}

bool convert_texture_file(const ConvertibleName& name, const DirectoryListing& listing, Console& console) {
    console.begin_result_line("Converting %s... ", shown(name.found).c_str());
    const std::string text = read_text(name.found);
    ConversionContext context;
    context.file_name = name.found;
    const std::optional<std::string> found_pnames = pnames_file(listing);
    // Without a PNAMES text in the listing the texture text starts from an empty one, and the
    // default name is used if patches have to be added.
    const std::string pnames_path = found_pnames.value_or(kPnamesText);
    std::string pnames_text;
    // A PNAMES text needs no second file, so for that kind pnames_text and patch_names stay empty.
    if (name.kind == InputKind::Texture) {
        if (found_pnames) pnames_text = read_text(pnames_path);
        context.patch_names = pnames_from_text(pnames_text, pnames_path).names;
    }
    const ConversionResult result =
        convert(name.kind, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), context);
    if (result.failure) throw *result.failure;

    // Commits come at the end, so a throw while any file is being prepared leaves all of them
    // uncommitted.
    ReplacingFile output = replacing(raw_entry_name(name.base));
    output.out().write(result.data.data(), result.data.size());
    std::string added;
    if (!result.appended_patch_names.empty()) {
        // The new names go at the end, so every index already in use stays.
        if (!pnames_text.empty() && pnames_text.back() != '\n') pnames_text += "\r\n";
        // Names P1 and P2 add "P1\r\nP2\r\n" to the text and make added "P1, P2" for the closing
        // line.
        for (const auto& appended : result.appended_patch_names) {
            pnames_text += appended + "\r\n";
            added += (added.empty() ? "" : ", ") + appended;
        }
        // The entry is built from the whole extended text, so text and entry hold the same names
        // in the same order. A failure here throws before either PNAMES file is created.
        const std::vector<std::uint8_t> pnames = pnames_from_text(pnames_text, pnames_path).bytes;
        // The entry keeps the spelling of the text: pnames.txt passes "pnames" on. The dot is
        // there, as the path equals PNAMES.TXT but for case.
        const std::string pnames_entry = raw_entry_name(pnames_path.substr(0, pnames_path.find('.')));
        ReplacingFile new_text = replacing(pnames_path);
        new_text.out().write(pnames_text.data(), pnames_text.size());
        ReplacingFile new_entry = replacing(pnames_entry);
        new_entry.out().write(pnames.data(), pnames.size());
        // PNAMES is committed before the texture entry, whose new indices need the added names.
        new_text.commit();
        new_entry.commit();
        // The old value of added is read to build the new string before the assignment replaces
        // it.
        added = format_text(" Added to %s: %s (%s written again, %ld bytes).", pnames_path.c_str(), added.c_str(),
                            pnames_entry.c_str(), static_cast<long>(pnames.size()));
    }
    output.commit();
    // The note on PNAMES goes at the end of the closing line.
    const std::string closing = result.closing.substr(0, result.closing.size() - 1);
    // With a closing of "Wrote 40 bytes." and P1 as the only name, this prints "Wrote 40 bytes.
    // Added to PNAMES.TXT: P1 (PNAMES.DRI written again, 12 bytes)."
    console.print("%s%s\n", closing.c_str(), added.c_str());
    return true;
}

}  // namespace wad::rawgen
