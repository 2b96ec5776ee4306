// What every writer of a selected entry is given, and the pieces they share:
// the output base name, the warning about replaced characters, creating an
// output file and copying the entry's bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/files.h"
#include "common/wad_records.h"
#include "wadout/export_settings.h"
#include "wadout/run_outputs.h"

namespace wad::wadout {

// The entry being exported, and where its files and messages go.
struct ExportedEntry {
    InputFile& archive;  // read at the entry's position, which the record holds
    const WadEntry& record;
    const std::string& entry_name;
    const ExportSettings& settings;
    Console& console;
    RunOutputs& outputs;
};

struct OutputName {
    std::string base;
    bool sanitised = false;  // the entry's own name had characters replaced
};

// The alternate name when given (cut to 15 characters), else the entry name
// with '[', ']', '*', '\', ':', ';' and '/' replaced by '!'.
OutputName output_base_name(const std::string& entry_name, const std::string& alternate_name);

// Makes the output name for the entry and prints the warning when the
// entry's name had characters replaced (unless -q).
OutputName name_output(const ExportedEntry& entry);

// Creates an output file, or fails with "Can't create output file %s"
// (silent under -q). Before that, a file that is an input of the run fails
// the run, and one that an entry of another name wrote in this run refuses
// the entry (a Failure::refusal naming both and the way out).
OutputFile create_output(const ExportedEntry& entry, const std::string& path);

// Writes the bytes to the created file and closes it.
void finish_output(OutputFile file, const std::vector<std::uint8_t>& bytes);

// Copies count bytes of the archive from position on. The walk has checked
// the entry's extent; when the archive ends first all the same (it shrank
// meanwhile), the bytes that exist are written, the file is closed, and the
// run fails with a message naming the entry.
void copy_entry_bytes(const ExportedEntry& entry, OutputFile& output, std::int64_t position, std::int64_t count);

// Why the entry's data cannot be exported whole: "Entry %s of %s has a
// negative size." or "Entry %s runs past the end of %s." (data outside the
// archive of that size). Nothing for an entry that lies inside it.
std::optional<std::string> entry_damage(const WadEntry& record, std::int64_t archive_size, const std::string& wad_file);

// "Entry %s runs past the end of %s." for the entry and the archive.
std::string past_end_message(const ExportedEntry& entry);
std::string past_end_message(const std::string& entry_name, const ExportSettings& settings);

}  // namespace wad::wadout
