// The pure part of an export's jobs: the picture test, decoding and encoding
// of pictures and flats, and the text of map section pieces.
#include "wadout/entry_job.h"

#include <span>

#include "common/banded_image.h"
#include "wadout/image_file.h"
#include "wadout/map_records.h"

namespace wad::wadout {

namespace {

// A map section is made into text in pieces of at most this many bytes.
constexpr std::size_t kMapPieceBytes = 32 * 1024;
// An entry larger than this is read whole for the picture test only when its
// first four bytes pass the size test.
constexpr std::int32_t kReadWholeBytes = 256 * 1024;

// Up to count bytes at the position; as many as the archive holds.
std::vector<std::uint8_t> read_bytes(InputFile& archive, std::int64_t position, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    const long got = count == 0 ? 0 : archive.read_at(bytes.data(), count, position);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

}  // namespace

void read_job_bytes(InputFile& archive, EntryJob& job) {
    const bool flat = job.kind == EntryJob::Kind::flat;
    std::size_t count = flat ? kFlatSize : static_cast<std::size_t>(std::max(job.record.size, 0));
    if (!flat && job.record.size > kReadWholeBytes) {
        // Most large entries are no picture: their first bytes tell.
        const auto first = read_bytes(archive, job.record.position, 4);
        if (first.size() < 4 || !picture_size_accepted(picture_size(first.data()))) count = 0;
    }
    job.bytes = read_bytes(archive, job.record.position, count);
}

EntryJob section_piece(InputFile& archive, const WadEntry& entry, std::size_t at) {
    EntryJob job;
    job.kind = EntryJob::Kind::map_piece;
    job.record = entry;
    job.section = find_map_section_by_key(entry.name.key());
    job.first_piece = at == 0;
    const std::size_t size = static_cast<std::size_t>(std::max(entry.size, 0));
    const std::size_t count = std::min(map_section_piece_size(*job.section, entry.size, kMapPieceBytes), size - at);
    job.bytes = read_bytes(archive, entry.position + static_cast<std::int64_t>(at), count);
    // Its text holds the whole records (or hex bytes) that were there.
    job.cut_short = job.bytes.size() < count;
    job.last_piece = at + count == size || job.cut_short;
    return job;
}

std::size_t job_weight(const EntryJob& job) {
    // Map text: up to about four characters a byte (hex lines, vertexes);
    // an image file: about its picture's bytes.
    return job.bytes.size() * (job.kind == EntryJob::Kind::map_piece ? 5 : 2);
}

EntryOutput compute_entry(const EntryJob& job, const ExportSettings& settings) {
    EntryOutput output;
    switch (job.kind) {
        case EntryJob::Kind::picture:
        case EntryJob::Kind::texture_text: {
            const auto found = picture_test(job.bytes, job.record.size);
            if (!found) return output;
            output.decode = found->whole ? PictureDecode::decoded : PictureDecode::cut_short;
            output.offsets = found->offsets;
            output.size = PictureSize{static_cast<std::int16_t>(found->image.width()),
                                      static_cast<std::int16_t>(found->image.height())};
            if (found->whole && job.palette && job.palette->palette())
                output.image_file = encode_image_file(settings, found->image, *job.palette->palette(), found->offsets);
            return output;
        }
        case EntryJob::Kind::flat: {
            if (job.bytes.size() < kFlatSize || !job.palette || !job.palette->palette()) return output;
            BandedImage image;
            decode_flat(job.bytes.data(), image);
            output.image_file = encode_image_file(settings, image, *job.palette->palette(), std::nullopt);
            return output;
        }
        case EntryJob::Kind::map_piece:
            output.text = map_section_text(*job.section, job.record.size, job.bytes, job.first_piece);
            return output;
        default:
            return output;
    }
}

std::optional<FoundPicture> picture_test(std::span<const std::uint8_t> bytes, std::int32_t entry_size) {
    if (bytes.size() < 4 || !picture_size_accepted(picture_size(bytes.data()))) return std::nullopt;
    // An entry whose header, column table or columns do not lie inside it is
    // no picture (ENDOOM, GL_SEGS, NODES often pass the size test): it goes
    // raw. A picture that lies inside its entry but not inside the archive
    // is damaged.
    FoundPicture found;
    PictureSpan view(bytes);
    const PictureDecode result = decode_picture(view, static_cast<std::uint64_t>(std::max<std::int32_t>(entry_size, 0)),
                                                found.offsets, found.image);
    if (result == PictureDecode::not_a_picture) return std::nullopt;
    found.whole = result == PictureDecode::decoded;
    return found;
}

}  // namespace wad::wadout
