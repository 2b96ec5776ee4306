// Builds archives for test fixtures: entries laid out after the header in the
// order added, the directory at the end. Records can also be given by hand
// (any position and size) to make damaged archives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class WadBuilder {
public:
    explicit WadBuilder(std::string identification = "PWAD") : identification_(std::move(identification)) {}

    // An entry with data (or a marker, with empty data).
    WadBuilder& add(const std::string& name, const std::string& data = {});
    // A record whose position and size are given as they stand.
    WadBuilder& add_record(const std::string& name, std::int32_t position, std::int32_t size);
    // Data stored in the file but not named by any record; returns its position.
    std::int32_t add_loose_data(const std::string& data);

    // The archive's bytes. entry_count_override replaces the real count.
    std::string build() const;
    std::string build_with_count(std::int32_t entry_count) const;

private:
    struct Record {
        std::string name;
        std::int32_t position;
        std::int32_t size;
    };
    std::string identification_;
    std::string data_;  // everything after the header
    std::vector<Record> records_;
};

// A 16-byte directory record.
std::string wad_record(std::int32_t position, std::int32_t size, const std::string& name);
