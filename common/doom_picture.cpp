// Decoding reads each field through one view of its bytes; encoding writes
// each column through a pointer into room made for its worst case.
#include "common/doom_picture.h"

#include <cstring>
#include <memory>

#include "common/failure.h"
#include "common/little_endian.h"

namespace wad {

namespace {

constexpr std::size_t kPostHead = 3;  // top row, length, pad byte

// Reads count bytes at offset of a picture of the given length: nullptr with
// the reason set when they lie beyond the length or are not there. Bytes is
// the concrete source where it is known, so that its view is inlined.
template <typename Bytes>
const std::uint8_t* need(Bytes& bytes, std::uint64_t length, std::uint64_t offset, std::size_t count,
                         PictureDecode& reason) {
    if (offset > length || count > length - offset) {
        reason = PictureDecode::not_a_picture;
        return nullptr;
    }
    const std::uint8_t* view = bytes.view(offset, count);
    if (!view) reason = PictureDecode::cut_short;
    return view;
}

template <typename Bytes>
PictureDecode decode(Bytes& bytes, std::uint64_t length, PictureOffsets& offsets, BandedImage& image) {
    PictureDecode reason = PictureDecode::decoded;
    const std::uint8_t* header = need(bytes, length, 0, kPictureHeaderSize, reason);
    if (!header) return reason;
    const PictureSize size = picture_size(header);
    if (!picture_size_accepted(size)) return PictureDecode::not_a_picture;
    offsets = PictureOffsets{le::s16(header + 4), le::s16(header + 6)};

    const auto width = static_cast<std::size_t>(size.width);
    std::uint32_t columns[kMaxPictureWidth];
    const std::uint8_t* table = need(bytes, length, kPictureHeaderSize, 4 * width, reason);
    if (!table) return reason;
    for (std::size_t x = 0; x < width; ++x) columns[x] = le::u32(table + 4 * x);

    image.set_up_picture(size.width, size.height);
    for (std::size_t x = 0; x < width; ++x) {
        std::uint64_t at = columns[x];
        while (true) {
            const std::uint8_t* top = need(bytes, length, at, 1, reason);
            if (!top) return reason;
            if (*top == kColumnEnd) break;
            const std::uint8_t* head = need(bytes, length, at, kPostHead, reason);
            if (!head) return reason;
            const int row = head[0];
            const int count = head[1];
            // The pixels and the pad byte after them.
            const std::uint8_t* pixels = need(bytes, length, at + kPostHead, static_cast<std::size_t>(count) + 1, reason);
            if (!pixels) return reason;
            image.put_column(static_cast<int>(x), row, pixels, count);
            at += kPostHead + static_cast<std::uint64_t>(count) + 1;
        }
    }
    return PictureDecode::decoded;
}

// One column's posts from its pixels, top to bottom, written at out (room
// for the worst case); returns the end of what was written.
std::uint8_t* encode_posts(const std::uint8_t* pixels, int height, std::uint8_t* out) {
    int row = 0;
    while (row < height) {
        if (pixels[row] == BandedImage::kTransparent) {
            ++row;
            continue;
        }
        // A post: top row, length, a copy of its first pixel, the pixels,
        // a copy of its last pixel.
        const int top = row;
        while (row < height && pixels[row] != BandedImage::kTransparent) ++row;
        const auto count = static_cast<std::size_t>(row - top);
        *out++ = static_cast<std::uint8_t>(top);
        *out++ = static_cast<std::uint8_t>(count);
        *out++ = pixels[top];
        std::memcpy(out, pixels + top, count);
        out += count;
        *out++ = pixels[row - 1];
    }
    *out++ = kColumnEnd;
    return out;
}

// The worst case of one column: posts of one pixel between single gaps.
std::size_t column_room(int height) { return 3 * static_cast<std::size_t>(height) + 5; }

}  // namespace

PictureSize picture_size(const std::uint8_t* first_four) {
    return PictureSize{le::s16(first_four), le::s16(first_four + 2)};
}

bool picture_size_accepted(PictureSize size) {
    return size.width >= 1 && size.width <= kMaxPictureWidth && size.height >= 1 && size.height <= kMaxPictureHeight;
}

PictureDecode decode_picture(PictureBytes& bytes, std::uint64_t length, PictureOffsets& offsets,
                             BandedImage& image) {
    return decode(bytes, length, offsets, image);
}

PictureDecode decode_picture(std::span<const std::uint8_t> bytes, PictureOffsets& offsets, BandedImage& image) {
    PictureSpan span(bytes);
    return decode(span, bytes.size(), offsets, image);
}

void encode_column(const BandedImage& image, int column, std::vector<std::uint8_t>& out) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(image.height()));
    image.copy_column(column, pixels.data());
    const std::size_t start = out.size();
    out.resize(start + column_room(image.height()));
    const std::uint8_t* end = encode_posts(pixels.data(), image.height(), out.data() + start);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

std::vector<std::uint8_t> encode_picture(const BandedImage& image, PictureOffsets offsets) {
    const int width = image.width();
    const int height = image.height();
    const std::size_t table_end = kPictureHeaderSize + 4 * static_cast<std::size_t>(width);
    // Written into room for every column's worst case, left uninitialised,
    // then copied out as long as it came.
    const std::size_t room = table_end + static_cast<std::size_t>(width) * column_room(height);
    const auto scratch = std::make_unique_for_overwrite<std::uint8_t[]>(room);
    std::uint8_t* const out = scratch.get();
    le::put16(out, static_cast<std::uint16_t>(width));
    le::put16(out + 2, static_cast<std::uint16_t>(height));
    le::put16(out + 4, static_cast<std::uint16_t>(offsets.left));
    le::put16(out + 6, static_cast<std::uint16_t>(offsets.top));
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(height));
    std::uint8_t* at = out + table_end;
    for (int column = 0; column < width; ++column) {
        le::put32(out + kPictureHeaderSize + 4 * static_cast<std::size_t>(column), static_cast<std::uint32_t>(at - out));
        image.copy_column(column, pixels.data());
        at = encode_posts(pixels.data(), height, at);
    }
    return std::vector<std::uint8_t>(out, at);
}

void decode_flat(const std::uint8_t* bytes, BandedImage& image) {
    image.set_up_flat();
    std::memcpy(image.row(0), bytes, kFlatSize);
}

std::vector<std::uint8_t> encode_flat(const BandedImage& image) {
    const std::uint8_t* block = image.row(0);
    return std::vector<std::uint8_t>(block, block + kFlatSize);
}

std::string picture_header_line(PictureSize size, PictureOffsets offsets) {
    return format_text("%d,%d,%d,%d\r\n", size.width, size.height, offsets.left, offsets.top);
}

}  // namespace wad
