// Raw entry files opened, their first block read, as jobs of the run's
// compute pool: a run that replaces thousands of entries spends more on
// opening and reading their files than on writing them, and those reads go
// on at once. Only the files the run reads are opened so (a regular file
// that is neither the new WAD nor the work file); any other file, and one
// not opened, is opened by the storing thread when its turn comes, so every
// failure is met and reported where it is on one core.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/files.h"
#include "wadput/batch_table.h"
#include "wadput/store_entry.h"

namespace wad::wadput {

// The file open with its first block read, or nothing: it is missing, no
// regular file, or one of `written`.
std::optional<InputFile> open_raw_file_ahead(const std::string& path, const std::vector<FileIdentity>& written);

// A window of raw entry files: at most this many (each holds a buffer of up
// to 64 KB until it is stored).
inline constexpr std::size_t kWindowFiles = 48;
// Threads that open files beside the storing thread.
inline constexpr unsigned kMostOpeningThreads = 4;

// Stores every batch line, in order, their files opened ahead, and writes
// what waits.
void store_lines(const BatchTable& table, const std::vector<FileIdentity>& written, EntryStore& store);

}  // namespace wad::wadput
