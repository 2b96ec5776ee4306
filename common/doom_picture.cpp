// Decoding reads each field through one view of its bytes; encoding writes
// each column through a pointer into room made for its worst case.
#include "common/doom_picture.h"

#include <cstring>

#include "common/failure.h"
#include "common/little_endian.h"

namespace wad {

namespace {

constexpr std::size_t kPostHead = 3;  // top row, length, pad byte

// Reads count bytes at offset of a picture of the given length: nullptr with
// the reason set when they lie beyond the length or are not there.
const std::uint8_t* need(PictureBytes& bytes, std::uint64_t length, std::uint64_t offset, std::size_t count,
                         PictureDecode& reason) {
    if (offset > length || count > length - offset) {
        reason = PictureDecode::not_a_picture;
        return nullptr;
    }
    const std::uint8_t* view = bytes.view(offset, count);
    if (!view) reason = PictureDecode::cut_short;
    return view;
}

}  // namespace

PictureSize picture_size(const std::uint8_t* first_four) {
    return PictureSize{le::s16(first_four), le::s16(first_four + 2)};
}

bool picture_size_accepted(PictureSize size) {
    return size.width >= 1 && size.width <= kMaxPictureWidth && size.height >= 1 && size.height <= kMaxPictureHeight;
}

PictureDecode decode_picture(PictureBytes& bytes, std::uint64_t length, PictureOffsets& offsets,
                             BandedImage& image) {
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
            for (int k = 0; k < count; ++k) image.put(static_cast<int>(x), row + k, pixels[k]);
            at += kPostHead + static_cast<std::uint64_t>(count) + 1;
        }
    }
    return PictureDecode::decoded;
}

PictureDecode decode_picture(std::span<const std::uint8_t> bytes, PictureOffsets& offsets, BandedImage& image) {
    PictureSpan span(bytes);
    return decode_picture(span, bytes.size(), offsets, image);
}

void encode_column(const BandedImage& image, int column, std::vector<std::uint8_t>& out) {
    const int height = image.height();
    // Room for the worst case (posts of one pixel between single gaps),
    // written through a pointer and cut back to what was used.
    const std::size_t start = out.size();
    out.resize(start + 3 * static_cast<std::size_t>(height) + 5);
    std::uint8_t* at = out.data() + start;
    int row = 0;
    while (row < height) {
        std::uint8_t pixel = image.row(row)[column];
        if (pixel == BandedImage::kTransparent) {
            ++row;
            continue;
        }
        // A post: top row, length, a copy of its first pixel, the pixels,
        // a copy of its last pixel.
        *at++ = static_cast<std::uint8_t>(row);
        std::uint8_t* length = at++;
        *at++ = pixel;
        const int top = row;
        std::uint8_t last = pixel;
        while (row < height && (pixel = image.row(row)[column]) != BandedImage::kTransparent) {
            *at++ = last = pixel;
            ++row;
        }
        *length = static_cast<std::uint8_t>(row - top);
        *at++ = last;
    }
    *at++ = kColumnEnd;
    out.resize(static_cast<std::size_t>(at - out.data()));
}

std::vector<std::uint8_t> encode_picture(const BandedImage& image, PictureOffsets offsets) {
    const int width = image.width();
    const std::size_t table_size = 4 * static_cast<std::size_t>(width);
    std::vector<std::uint8_t> out(kPictureHeaderSize + table_size);
    le::put16(&out[0], static_cast<std::uint16_t>(width));
    le::put16(&out[2], static_cast<std::uint16_t>(image.height()));
    le::put16(&out[4], static_cast<std::uint16_t>(offsets.left));
    le::put16(&out[6], static_cast<std::uint16_t>(offsets.top));
    for (int column = 0; column < width; ++column) {
        le::put32(&out[kPictureHeaderSize + 4 * static_cast<std::size_t>(column)],
                  static_cast<std::uint32_t>(out.size()));
        encode_column(image, column, out);
    }
    return out;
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
