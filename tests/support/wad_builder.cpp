// Lays out test archives in memory: entries after the header, records made
// from them or given by hand, the directory at the end.
#include "tests/support/wad_builder.h"

#include "tests/support/scratch.h"


// Assembles an archive from two growing stores: the data, and the records that point into it.
// Adding data fixes its position at once, so calls must follow the order the data is to lie in;
// build_with_count then joins header, data and directory. wad_record cuts a name to 8 bytes or
// pads it with NULs.
std::string wad_record(std::int32_t position, std::int32_t size, const std::string& name) {
    std::string record = u32le(static_cast<std::uint32_t>(position)) + u32le(static_cast<std::uint32_t>(size));
    std::string field = name.substr(0, 8);
    field.resize(8, '\0');
    return record + field;
}

WadBuilder& WadBuilder::add(const std::string& name, const std::string& data) {
    // Taken before the append: after a 5-byte first entry at 12, the next starts at 17.
    const auto position = static_cast<std::int32_t>(12 + data_.size());
    data_ += data;
    records_.push_back({name, data.empty() ? 0 : position, static_cast<std::int32_t>(data.size())});
    return *this;
}

WadBuilder& WadBuilder::add_record(const std::string& name, std::int32_t position, std::int32_t size) {
    records_.push_back({name, position, size});
    return *this;
}

std::int32_t WadBuilder::add_loose_data(const std::string& data) {
    const auto position = static_cast<std::int32_t>(12 + data_.size());
    data_ += data;
    return position;
}

std::string WadBuilder::build() const { return build_with_count(static_cast<std::int32_t>(records_.size())); }

// The count goes into the header alone; every record is still written, so 1 over two records hides
// the second.
std::string WadBuilder::build_with_count(std::int32_t entry_count) const {
    std::string id = identification_;
    id.resize(4, '\0');
    std::string bytes = id + u32le(static_cast<std::uint32_t>(entry_count)) +
                        u32le(static_cast<std::uint32_t>(12 + data_.size())) + data_;
    for (const auto& record : records_) bytes += wad_record(record.position, record.size, record.name);
    return bytes;
}
