// The tests' own reading of an archive, independent of the programs' code:
// the header and every record up to the entry count or the first NUL name;
// and the tests' models of wadout's file base names and sound test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ReadRecord {
    std::int32_t position;
    std::int32_t size;
    std::string name;  // up to the first NUL
};

struct ReadWad {
    std::string identification;
    std::int32_t entry_count = 0;
    std::int32_t directory_position = 0;
    std::vector<ReadRecord> records;
    std::string bytes;  // the whole file

    // The data of one record (empty when it lies outside the file).
    std::string data(const ReadRecord& record) const;
};

ReadWad read_wad_bytes(const std::string& bytes);
ReadWad read_wad_file(const std::string& path);

// The base name of the files wadout writes for an entry: the name with
// '[', ']', '*', '\', ':', ';' and '/' replaced by '!'.
std::string file_base(const std::string& entry_name);

// The sound test as the tests model it: format 3 (bytes 0 and 1 are 3, 0)
// and a count below 65,536 (bytes 6 and 7 zero), or a larger count whose
// samples fit in the entry.
bool passes_sound_test(const std::string& data);

// The path of a freedoom IWAD (freedoom1.wad or freedoom2.wad) when installed,
// else empty.
std::string freedoom_path(const std::string& name);

// Skips the test when the IWAD is missing; on CI (CI set) a missing IWAD fails.
#define REQUIRE_FREEDOOM(variable, name)                                            \
    const std::string variable = freedoom_path(name);                               \
    do {                                                                            \
        if (variable.empty()) {                                                     \
            if (std::getenv("CI")) FAIL() << name << " is missing on CI";           \
            GTEST_SKIP() << name << " is not installed (Debian package freedoom)";  \
        }                                                                           \
    } while (0)
