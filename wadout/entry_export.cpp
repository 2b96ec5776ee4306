// The pieces every writer of an entry shares: the output base name and its
// warning, creating an output file (inputs and other entries' files refused),
// the entry's damage checks and the copy of its bytes.
#include "wadout/entry_export.h"

#include "common/shown_text.h"
#include "common/failure.h"

namespace wad::wadout {

namespace {
constexpr std::size_t kMaxBaseName = 15;  // an alternate name keeps at most 15 characters
}

OutputName output_base_name(const std::string& entry_name, const std::string& alternate_name) {
    OutputName name;
    for (char c : entry_name) {
        switch (c) {
            case '[': case ']': case '*': case '\\': case ':': case ';':
            case '/':  // would leave the current directory
                name.base.push_back('!');
                name.sanitised = true;
                break;
            default:
                // Control bytes would reach terminals and scripts through the name.
                if (is_control_byte(c)) {
                    name.base.push_back('!');
                    name.sanitised = true;
                } else {
                    name.base.push_back(c);
                }
        }
    }
    if (!alternate_name.empty()) name.base = alternate_name.substr(0, kMaxBaseName);
    return name;
}

OutputName name_output(const ExportedEntry& entry) {
    OutputName name = output_base_name(entry.entry_name, entry.settings.alternate_name);
    if (name.sanitised && !entry.settings.quiet)
        entry.console.print("Warning WAD entry contains illegal file name characters.\n");
    return name;
}

OutputFile create_output(const ExportedEntry& entry, const std::string& path) {
    // A name the user typed (A:NAME, @list:NAME) is the file the user asked
    // for: each entry written under it replaces the one before. Only names
    // made from entry names are kept apart.
    const bool typed_name = !entry.settings.alternate_name.empty();
    if (const auto other = typed_name ? std::nullopt : entry.outputs.claim(path, entry.entry_name))
        throw Failure::refusal(format_text(
            "Entry %s not written: %s already holds entry %s from this run; export it with %s:NAME to give it "
            "a name of its own.",
            shown(entry.entry_name).c_str(), shown(path).c_str(), shown(*other).c_str(), shown(entry.entry_name).c_str()));
    return entry.outputs.create(path, "Can't create output file %s");
}

void finish_output(OutputFile file, const std::vector<std::uint8_t>& bytes) {
    file.write(bytes.data(), bytes.size());
    file.close();
}

std::optional<std::string> entry_damage(const WadEntry& record, std::int64_t archive_size, const std::string& wad_file) {
    const std::string name = shown(record.name.text());
    switch (record.extent(archive_size)) {
        case WadEntry::Extent::negative_size:
            return format_text("Entry %s of %s has a negative size.", name.c_str(), wad_file.c_str());
        case WadEntry::Extent::past_end:
            return format_text("Entry %s runs past the end of %s.", name.c_str(), wad_file.c_str());
        case WadEntry::Extent::inside: break;
    }
    return std::nullopt;
}

std::string past_end_message(const std::string& entry_name, const ExportSettings& settings) {
    return format_text("Entry %s runs past the end of %s.", shown(entry_name).c_str(), settings.wad_file.c_str());
}

std::string past_end_message(const ExportedEntry& entry) { return past_end_message(entry.entry_name, entry.settings); }

void copy_entry_bytes(const ExportedEntry& entry, OutputFile& output, std::int64_t position, std::int64_t count) {
    if (count <= 0) return;
    entry.archive.seek(position);
    const std::int64_t copied = copy_bytes(entry.archive, output, count);
    if (copied < count) {
        output.close();
        throw Failure(past_end_message(entry));
    }
}

}  // namespace wad::wadout
