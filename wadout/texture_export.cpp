// The texture text and PNAMES text writers: the entry's bytes (and for a
// texture entry those of the archive's last PNAMES) through the codec of
// common/texture_text.h into NAME.TXT.
#include "wadout/texture_export.h"

#include <optional>

#include "common/failure.h"
#include "common/shown_text.h"
#include "common/texture_text.h"
#include "common/wad_directory.h"
#include "wadout/archive_lookups.h"

namespace wad::wadout {

namespace {

std::vector<std::uint8_t> entry_bytes(const ExportedEntry& entry, const WadEntry& record) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::int32_t>(record.size, 0)));
    if (!bytes.empty() && entry.archive.read_at(bytes.data(), bytes.size(), record.position) !=
                              static_cast<long>(bytes.size()))
        throw Failure(past_end_message(record.name.text(), entry.settings));
    return bytes;
}

// The archive's PNAMES, for a texture entry's patch names.
std::optional<std::vector<std::uint8_t>> pnames_of_archive(const ExportedEntry& entry) {
    const auto header = read_wad_header(entry.archive);
    if (!header) return std::nullopt;
    return archive_pnames(entry.archive, *header);
}

}  // namespace

bool is_texture_text_entry(const std::string& entry_name) {
    return entry_name == "TEXTURE1" || entry_name == "TEXTURE2" || entry_name == "PNAMES";
}

bool export_texture_text(const ExportedEntry& entry) {
    const std::vector<std::uint8_t> bytes = entry_bytes(entry, entry.record);
    const std::optional<std::string> text =
        entry.entry_name == "PNAMES" ? pnames_to_text(bytes) : texture_to_text(bytes, pnames_of_archive(entry));
    if (!text) return false;
    const OutputName name = name_output(entry);
    const std::string path = name.base + ".TXT";
    OutputFile output = create_output(entry, path);
    finish_output(std::move(output), std::vector<std::uint8_t>(text->begin(), text->end()));
    if (!entry.settings.quiet)
        entry.console.print("Wrote %ld bytes to %s.\n", static_cast<long>(text->size()), shown(path).c_str());
    return true;
}

}  // namespace wad::wadout
