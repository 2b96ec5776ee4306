// Lays out a small archive in memory: header, the entries' data in order,
// then the directory.
#include "tools/archive_image.h"

#include "common/wad_records.h"

namespace wad::tools {

std::string archive_image(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string data;
    std::string directory;
    for (const auto& [name, bytes] : entries) {
        WadEntry record;
        // The position is taken before this entry's bytes are appended, so data.size() counts only
        // earlier entries: with a 12-byte header the first non-empty entry lies at 12, and after 5
        // bytes of data the next lies at 17. Empty entries get position 0.
        record.position = bytes.empty() ? 0 : static_cast<std::int32_t>(WadHeader::kSize + data.size());
        record.size = static_cast<std::int32_t>(bytes.size());
        record.name = EntryName::from_text(name);
        std::uint8_t encoded[WadEntry::kSize];
        record.encode(encoded);
        directory.append(reinterpret_cast<const char*>(encoded), sizeof encoded);
        data += bytes;
    }
    WadHeader header;
    header.identification = {'P', 'W', 'A', 'D'};
    header.entry_count = static_cast<std::int32_t>(entries.size());
    // Valid only after the loop, when data has its final length, because the directory follows the
    // last data byte.
    header.directory_position = static_cast<std::int32_t>(WadHeader::kSize + data.size());
    std::uint8_t head[WadHeader::kSize];
    header.encode(head);
    return std::string(reinterpret_cast<const char*>(head), sizeof head) + data + directory;
}

}  // namespace wad::tools
