// Encoding and decoding of the WAD header, directory records and 8-byte
// entry names, little-endian field by field.
#include "common/wad_records.h"

#include <algorithm>
#include <cstring>

#include "common/little_endian.h"

namespace wad {

// Converts between packed little-endian bytes and the structs at fixed offsets, so struct padding
// and host byte order play no part. The decoders and encoders take bare pointers, so the caller
// must provide 12 bytes for a header and 16 for a directory record. Names under 8 characters keep
// the zeros the field starts with, and view() stops at the first.
EntryName EntryName::from_text(std::string_view text) {
    EntryName name;
    const std::size_t length = std::min<std::size_t>(text.size(), name.field.size());
    std::memcpy(name.field.data(), text.data(), length);
    return name;
}

std::string EntryName::text() const { return std::string(view()); }

// The view points into this name's own field and must not outlive it. Without a NUL, find returns
// the end and the length is 8.
std::string_view EntryName::view() const {
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return std::string_view(reinterpret_cast<const char*>(field.data()), static_cast<std::size_t>(end - field.begin()));
}

bool WadHeader::has_wad_signature(const std::uint8_t* first_four) {
    return first_four[1] == 'W' && first_four[2] == 'A' && first_four[3] == 'D';
}

WadHeader WadHeader::decode(const std::uint8_t* bytes) {
    WadHeader header;
    std::memcpy(header.identification.data(), bytes, 4);
    header.entry_count = le::s32(bytes + 4);
    header.directory_position = le::s32(bytes + 8);
    return header;
}

void WadHeader::encode(std::uint8_t* bytes) const {
    std::memcpy(bytes, identification.data(), 4);
    le::put32(bytes + 4, static_cast<std::uint32_t>(entry_count));
    le::put32(bytes + 8, static_cast<std::uint32_t>(directory_position));
}

// Negative positions and sizes pass through unchecked for the caller to judge.
WadEntry WadEntry::decode(const std::uint8_t* bytes) {
    WadEntry entry;
    entry.position = le::s32(bytes);
    entry.size = le::s32(bytes + 4);
    std::memcpy(entry.name.field.data(), bytes + kNameOffset, 8);
    return entry;
}

void WadEntry::encode(std::uint8_t* bytes) const {
    le::put32(bytes, static_cast<std::uint32_t>(position));
    le::put32(bytes + 4, static_cast<std::uint32_t>(size));
    std::memcpy(bytes + kNameOffset, name.field.data(), 8);
}

}  // namespace wad
