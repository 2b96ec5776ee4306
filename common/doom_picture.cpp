// Decoding reads each field through one view of its bytes; encoding writes
// each column through a pointer into room made for its worst case.
#include "common/doom_picture.h"

#include <algorithm>
#include <bit>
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

// Eight pixels at once: bit 7 of each byte set where the pixel is not the
// transparent index (exact for every byte: no carry crosses a byte).
std::uint64_t opaque_bytes(std::uint64_t pixels) {
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    constexpr std::uint64_t kTransparentBytes = 0x0101010101010101ull * BandedImage::kTransparent;
    const std::uint64_t differ = pixels ^ kTransparentBytes;
    return (((differ & ~kHighs) + ~kHighs) | differ) & kHighs;
}

// The first row from row on whose pixel is opaque (or transparent), or the
// height when there is none. Eight rows at a time: the pixels are readable
// up to eight bytes past the height.
int next_row(const std::uint8_t* pixels, int row, int height, bool opaque) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kHighs = 0x8080808080808080ull;
        for (; row < height; row += 8) {
            std::uint64_t word;
            std::memcpy(&word, pixels + row, sizeof word);
            const std::uint64_t found = opaque ? opaque_bytes(word) : ~opaque_bytes(word) & kHighs;
            if (found != 0) return std::min(row + std::countr_zero(found) / 8, height);
        }
        return height;
    } else {
        while (row < height && (pixels[row] != BandedImage::kTransparent) != opaque) ++row;
        return row;
    }
}

// One column's posts from its pixels, top to bottom, written at out (room
// for the worst case); returns the end of what was written. The pixels are
// readable up to eight bytes past the height.
std::uint8_t* encode_posts(const std::uint8_t* pixels, int height, std::uint8_t* out) {
    for (int row = next_row(pixels, 0, height, true); row < height; row = next_row(pixels, row, height, true)) {
        // A post: top row, length, a copy of its first pixel, the pixels,
        // a copy of its last pixel.
        const int top = row;
        row = next_row(pixels, row, height, false);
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

// Swaps the bits of low under mask, shifted up by shift, with those of high
// under mask.
void swap_halves(std::uint64_t& low, std::uint64_t& high, int shift, std::uint64_t mask) {
    const std::uint64_t t = ((low >> shift) ^ high) & mask;
    high ^= t;
    low ^= t << shift;
}

// Eight rows of eight pixels (word i holds row i, its first pixel in the
// lowest byte) turned into eight columns (word k holds column k, its top
// pixel in the lowest byte): three rounds that swap the off-diagonal halves
// of 2 x 2, 4 x 4 and 8 x 8 blocks. Inlined, so that the words stay in
// registers.
[[gnu::always_inline]] inline void transpose_eight(std::uint64_t (&words)[8]) {
    for (int i = 0; i < 8; i += 2) swap_halves(words[i], words[i + 1], 8, 0x00FF00FF00FF00FFull);
    for (const int i : {0, 1, 4, 5}) swap_halves(words[i], words[i + 2], 16, 0x0000FFFF0000FFFFull);
    for (int i = 0; i < 4; ++i) swap_halves(words[i], words[i + 4], 32, 0x00000000FFFFFFFFull);
}

// Room for a column and the eight readable bytes after it.
std::size_t column_stride(int height) { return static_cast<std::size_t>(height) + 8; }

// Up to eight columns from column on, each top to bottom and followed by
// eight zero bytes, into columns (column_stride() bytes apart). Row r's
// pixels start at row_of(r).
template <typename RowOf>
void gather_columns(RowOf row_of, int width, int height, int column, std::uint8_t* columns) {
    const std::size_t stride = column_stride(height);
    const int count = std::min(8, width - column);
    int row = 0;
    if constexpr (std::endian::native == std::endian::little) {
        if (count == 8) {
            for (; row + 8 <= height; row += 8) {
                std::uint64_t words[8];
                for (int i = 0; i < 8; ++i) std::memcpy(&words[i], row_of(row + i) + column, 8);
                transpose_eight(words);
                for (int k = 0; k < 8; ++k) std::memcpy(columns + k * stride + row, &words[k], 8);
            }
        }
    }
    for (; row < height; ++row) {
        const std::uint8_t* pixels = row_of(row) + column;
        for (int k = 0; k < count; ++k) columns[k * stride + row] = pixels[k];
    }
    for (int k = 0; k < count; ++k) std::memset(columns + k * stride + height, 0, 8);
}

template <typename RowOf>
std::vector<std::uint8_t> encode_rows(RowOf row_of, int width, int height, PictureOffsets offsets) {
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
    // Eight columns at a time are turned out of the rows, then encoded.
    std::vector<std::uint8_t> columns(8 * column_stride(height));
    std::uint8_t* at = out + table_end;
    for (int first = 0; first < width; first += 8) {
        gather_columns(row_of, width, height, first, columns.data());
        for (int column = first; column < std::min(width, first + 8); ++column) {
            le::put32(out + kPictureHeaderSize + 4 * static_cast<std::size_t>(column),
                      static_cast<std::uint32_t>(at - out));
            at = encode_posts(columns.data() + static_cast<std::size_t>(column - first) * column_stride(height), height,
                              at);
        }
    }
    return std::vector<std::uint8_t>(out, at);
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
    return decode(bytes, length, offsets, image);
}

PictureDecode decode_picture(std::span<const std::uint8_t> bytes, PictureOffsets& offsets, BandedImage& image) {
    PictureSpan span(bytes);
    return decode(span, bytes.size(), offsets, image);
}

std::vector<std::uint8_t> encode_picture(const BandedImage& image, PictureOffsets offsets) {
    return encode_rows([&image](int row) { return image.row(row); }, image.width(), image.height(), offsets);
}

std::vector<std::uint8_t> encode_picture(std::span<const std::uint8_t> rows, int width, int height,
                                         PictureOffsets offsets) {
    const auto row_size = static_cast<std::size_t>(width);
    return encode_rows([rows, row_size](int row) { return rows.data() + static_cast<std::size_t>(row) * row_size; },
                       width, height, offsets);
}

void decode_flat(const std::uint8_t* bytes, BandedImage& image) {
    image.set_up_flat();
    std::memcpy(image.row(0), bytes, kFlatSize);
}

std::string picture_header_line(PictureSize size, PictureOffsets offsets) {
    return format_text("%d,%d,%d,%d\r\n", size.width, size.height, offsets.left, offsets.top);
}

}  // namespace wad
