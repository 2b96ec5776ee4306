// Run-length coding of PCX rows, the header the exporter writes, and the
// header checks and run-length decoding of the converter.
#include "common/pcx_format.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <utility>

#include "common/doom_picture.h"
#include "common/little_endian.h"
#include "common/refusal_cause.h"

namespace wad {

namespace {

constexpr std::uint8_t kRunFlag = 192;  // two top bits set: a count byte

constexpr std::size_t kPaletteTail = 1 + 768;  // marker byte and 256 colours

std::string plural(int count, const char* word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// What the header says of the image.
struct PcxHeaderFields {
    int width = 0;
    int height = 0;
    int bits = 0;
    int planes = 0;
    int bytes_per_line = 0;
    bool encoded = true;
    int version = 5;
};

// Versions 0 (PC Paintbrush 2.5) to 5 (3.0 and later) share the layout of
// header and rows; 0 and 3 store no colours in the header, whose 16 are then
// the standard EGA ones.
constexpr int kNewestVersion = 5;
bool header_without_colours(int version) { return version == 0 || version == 3; }

constexpr std::uint8_t kEgaColours[48] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0x00, 0xAA, 0xAA, 0xAA, 0x00, 0x00, 0xAA,
    0x00, 0xAA, 0xAA, 0x55, 0x00, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55, 0x55, 0xFF, 0x55, 0xFF,
    0x55, 0x55, 0xFF, 0xFF, 0xFF, 0x55, 0x55, 0xFF, 0x55, 0xFF, 0xFF, 0xFF, 0x55, 0xFF, 0xFF, 0xFF};

// The header's colours of an image of 16 colours or fewer. A one-bit image
// whose two colours are the same (PIL writes 24 bytes of 0 and 24 of 255,
// whatever the image) is black and white, as its writer means it.
std::vector<std::uint8_t> header_colours(std::span<const std::uint8_t> file, const PcxHeaderFields& fields) {
    if (header_without_colours(fields.version)) return std::vector<std::uint8_t>(kEgaColours, kEgaColours + 48);
    std::vector<std::uint8_t> colours(file.begin() + 16, file.begin() + 16 + 48);
    if (fields.bits * fields.planes == 1 && std::equal(colours.begin(), colours.begin() + 3, colours.begin() + 3)) {
        std::fill(colours.begin(), colours.begin() + 3, 0x00);
        std::fill(colours.begin() + 3, colours.begin() + 6, 0xFF);
    }
    return colours;
}

// True for the plane layouts read: 8-bit indices, RGB, RGBA, and up to 16
// colours in 1, 2 or 4 bits per pixel and up to 4 planes.
bool readable_layout(int bits, int planes) {
    if (bits == 8) return planes == 1 || planes == 3 || planes == 4;
    return (bits == 1 || bits == 2 || bits == 4) && planes >= 1 && bits * planes <= 4;
}

// The header checks in their fixed order; a size below 1 (an edge beyond the
// opposite one) is refused as well, so no count derived from it is used.
bool accepted_header(std::span<const std::uint8_t> header, PcxLayout layout, PcxHeaderFields& fields,
                     std::string& why) {
    if (header[0] != 10) return refused(why, "not a PCX image");
    if (header[1] > kNewestVersion) return refused(why, "version " + std::to_string(header[1]));
    fields.version = header[1];
    if (header[2] > 1) return refused(why, "encoding " + std::to_string(header[2]));
    fields.encoded = header[2] == 1;
    fields.bits = header[3];
    fields.planes = header[65];
    fields.bytes_per_line = le::u16(&header[66]);
    fields.width = static_cast<std::int16_t>(le::s16(&header[8]) - le::s16(&header[4]) + 1);
    fields.height = static_cast<std::int16_t>(le::s16(&header[10]) - le::s16(&header[6]) + 1);
    if (fields.width > kMaxPictureWidth) return refused(why, std::to_string(fields.width) + " pixels wide, more than 320");
    if (fields.height > kMaxPictureHeight) return refused(why, std::to_string(fields.height) + " pixels high, more than 200");
    if (!readable_layout(fields.bits, fields.planes))
        return refused(why, plural(fields.planes, "colour plane") + " of " + plural(fields.bits, "bit"));
    if (layout == PcxLayout::Flat && (fields.width != BandedImage::kFlatSide || fields.height != BandedImage::kFlatSide))
        return refused(why, std::to_string(fields.width) + " x " + std::to_string(fields.height) +
                     " and no picture header file: a flat is 64 x 64");
    if (fields.width < 1 || fields.height < 1)
        return refused(why, "no pixels: " + std::to_string(fields.width) + " x " + std::to_string(fields.height));
    const int needed = (fields.width * fields.bits + 7) / 8;
    if (fields.bytes_per_line < needed)
        return refused(why, plural(fields.bytes_per_line, "byte") + " per line, fewer than " + plural(fields.width, "pixel") +
                     " need");
    return true;
}

// Delivers the decoded bytes after the header line by line: runs of a count
// byte and a value (encoding 1), or the bytes as they stand (encoding 0).
class LineReader {
public:
    LineReader(std::span<const std::uint8_t> data, bool encoded, PcxLayout layout)
        : data_(data), encoded_(encoded), running_(layout == PcxLayout::Flat) {}

    // Fills the whole line; false when the data ends first. In a running
    // sequence the surplus of a run goes on into the next line; otherwise
    // it is dropped.
    bool fill(std::uint8_t* line, std::size_t size) {
        if (!running_) pending_ = 0;
        std::size_t at = 0;
        while (at < size) {
            if (pending_ == 0) {
                if constexpr (std::endian::native == std::endian::little) {
                    // Eight bytes at a time while none is a run's code: each
                    // is a value of its own. The lowest byte of 0xC0 or more
                    // (both top bits set) ends the stretch; the eight bytes
                    // stored past it lie inside the line and are stored over.
                    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
                    while (encoded_ && at + 8 <= size && at_ + 8 <= data_.size()) {
                        std::uint64_t bytes;
                        std::memcpy(&bytes, data_.data() + at_, sizeof bytes);
                        const std::uint64_t codes = bytes & (bytes << 1) & kHighs;
                        const std::size_t plain = codes == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(codes) / 8);
                        std::memcpy(line + at, &bytes, sizeof bytes);
                        at += plain;
                        at_ += plain;
                        if (plain < 8) break;
                    }
                    if (at == size) break;
                }
                // A single value is stored at once; most runs are short.
                if (at_ == data_.size()) return false;
                const std::uint8_t c = data_[at_++];
                if (!encoded_ || c < kRunFlag) {
                    line[at++] = c;
                    continue;
                }
                if (at_ == data_.size()) return false;
                pending_ = c - kRunFlag;  // a run of length 0 stores nothing
                value_ = data_[at_++];
                continue;
            }
            const std::size_t stored = std::min(pending_, size - at);
            if (at + ((stored + 7) & ~std::size_t{7}) <= size) {
                // Whole words of the value while the line has room for them:
                // what is stored past the run lies inside the line and is
                // stored over.
                const std::uint64_t words = 0x0101010101010101ull * value_;
                for (std::size_t i = 0; i < stored; i += 8) std::memcpy(line + at + i, &words, sizeof words);
            } else if (stored < 16) {
                for (std::size_t i = 0; i < stored; ++i) line[at + i] = value_;
            } else {
                std::memset(line + at, value_, stored);
            }
            at += stored;
            pending_ -= stored;
        }
        return true;
    }

    // Where the bytes read so far end, from the start of the data.
    std::size_t end() const { return at_; }

private:
    std::span<const std::uint8_t> data_;
    bool encoded_;
    bool running_;
    std::size_t at_ = 0;
    std::size_t pending_ = 0;  // bytes of the current run not yet stored
    std::uint8_t value_ = 0;
};

// Pixel x of a line of planes of bits-wide values, most significant bits
// first; plane p gives the bits p x bits and up of the index.
std::uint8_t packed_index(const std::uint8_t* line, const PcxHeaderFields& fields, int x) {
    const int bit = x * fields.bits;
    const int shift = 8 - fields.bits - bit % 8;
    const int mask = (1 << fields.bits) - 1;
    int index = 0;
    for (int plane = 0; plane < fields.planes; ++plane) {
        const std::uint8_t byte = line[static_cast<std::size_t>(plane) * fields.bytes_per_line + bit / 8];
        index |= ((byte >> shift) & mask) << (plane * fields.bits);
    }
    return static_cast<std::uint8_t>(index);
}

// The palette after the rows: the marker byte 769 bytes before the end of
// the file, at or after the end of the rows. Empty when there is none.
std::vector<std::uint8_t> palette_after_rows(std::span<const std::uint8_t> file, std::size_t rows_end) {
    if (file.size() < kPaletteTail || file.size() - kPaletteTail < rows_end) return {};
    const std::size_t marker = file.size() - kPaletteTail;
    if (file[marker] != kPcxPaletteMarker) return {};
    return std::vector<std::uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(marker + 1), file.end());
}

}  // namespace

namespace {

// One run of 1 to 63 equal bytes at out: the value alone (a single value
// below 192), or 192 + length and the value. Returns the end of what it wrote.
inline std::uint8_t* put_pcx_run(std::uint8_t value, int length, std::uint8_t* out) {
    if (length == 1 && value < kRunFlag) {
        *out = value;
        return out + 1;
    }
    out[0] = static_cast<std::uint8_t>(kRunFlag + length);
    out[1] = value;
    return out + 2;
}

// The run-length code of count pixels at out (room for 2 x count bytes):
// the longest runs of at most 63 in turn. Returns the end of the code.
// How many pixels from x on, up to limit, equal pixels[x]. Eight pixels are
// compared at a time while they fit: the first unequal byte of a word is
// the lowest set byte of its difference (on a little-endian machine).
int run_length(const std::uint8_t* pixels, int x, int limit) {
    const std::uint8_t value = pixels[x];
    int end = x + 1;
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t pattern = 0x0101010101010101ull * value;
        while (end + 8 <= limit) {
            std::uint64_t word;
            std::memcpy(&word, pixels + end, sizeof word);
            const std::uint64_t difference = word ^ pattern;
            if (difference != 0) return end + std::countr_zero(difference) / 8 - x;
            end += 8;
        }
    }
    while (end < limit && pixels[end] == value) ++end;
    return end - x;
}

std::uint8_t* put_pcx_row(const std::uint8_t* pixels, int count, std::uint8_t* out) {
    int x = 0;
    const int last = count - 1;
    while (x < last) {
        const std::uint8_t value = pixels[x];
        if (pixels[x + 1] != value) {
            // Most pixels of a detailed picture differ from the next one: a
            // run of one, written without a branch on its value (the room
            // holds two bytes a pixel).
            const bool alone = value < kRunFlag;
            out[0] = alone ? value : static_cast<std::uint8_t>(kRunFlag + 1);
            out[1] = value;
            out += alone ? 1 : 2;
            ++x;
            continue;
        }
        const int length = run_length(pixels, x, std::min(count, x + kPcxMaxRun));
        out = put_pcx_run(value, length, out);
        x += length;
    }
    if (x == last) out = put_pcx_run(pixels[x], 1, out);
    return out;
}

}  // namespace

std::array<std::uint8_t, kPcxHeaderSize> pcx_header(int width, int height) {
    std::array<std::uint8_t, kPcxHeaderSize> header{};
    header[0] = 10;  // maker mark
    header[1] = 5;   // version
    header[2] = 1;   // run-length encoding
    header[3] = 8;   // bits per pixel
    le::put16(&header[8], static_cast<std::uint16_t>(width - 1));
    le::put16(&header[10], static_cast<std::uint16_t>(height - 1));
    // The resolution fields hold the picture's own size.
    le::put16(&header[12], static_cast<std::uint16_t>(width));
    le::put16(&header[14], static_cast<std::uint16_t>(height));
    header[65] = 1;  // colour planes
    le::put16(&header[66], static_cast<std::uint16_t>(width));  // bytes per line, odd widths stay odd
    le::put16(&header[68], 1);  // palette type
    return header;
}

std::vector<std::uint8_t> encode_pcx(const BandedImage& image, const Palette& palette, bool keep_transparent) {
    const int width = image.width();
    const int height = image.height();
    const auto header = pcx_header(width, height);
    // At most two bytes per pixel, plus header, marker and palette; the rows
    // are coded straight into that room, left uninitialised, and the file is
    // copied out as long as it came.
    const std::size_t room = kPcxHeaderSize +
                             2 * static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)) +
                             1 + palette.size();
    const auto scratch = std::make_unique_for_overwrite<std::uint8_t[]>(room);
    std::copy(header.begin(), header.end(), scratch.get());
    std::uint8_t* out = scratch.get() + kPcxHeaderSize;
    for (int row = 0; row < height; ++row) out = put_pcx_row(image.row(row), width, out);
    *out++ = kPcxPaletteMarker;
    std::uint8_t* colours = out;
    out = std::copy(palette.begin(), palette.end(), out);
    if (!keep_transparent) show_transparent_as_cyan(colours);
    return std::vector<std::uint8_t>(scratch.get(), out);
}

bool pcx_header_accepted(std::span<const std::uint8_t> header, PcxLayout layout, std::string& why) {
    if (header.size() < kPcxHeaderSize) return refused(why, "shorter than a PCX header");
    PcxHeaderFields fields;
    return accepted_header(header.first(kPcxHeaderSize), layout, fields, why);
}

bool decode_pcx(std::span<const std::uint8_t> file, PcxLayout layout, PcxImage& image, std::string& why) {
    if (file.size() < kPcxHeaderSize) return refused(why, "shorter than a PCX header");
    PcxHeaderFields fields;
    if (!accepted_header(file.first(kPcxHeaderSize), layout, fields, why)) return false;

    image.width = fields.width;
    image.height = fields.height;
    image.channels = fields.bits == 8 ? fields.planes : 1;
    image.bits_per_index = fields.bits == 8 ? 8 : fields.bits * fields.planes;
    const auto width = static_cast<std::size_t>(fields.width);
    const auto channels = static_cast<std::size_t>(image.channels);
    const auto bytes_per_line = static_cast<std::size_t>(fields.bytes_per_line);
    image.pixels.resize(width * static_cast<std::size_t>(fields.height) * channels);
    image.palette.clear();

    LineReader lines(file.subspan(kPcxHeaderSize), fields.encoded, layout);
    if (fields.bits == 8 && fields.planes == 1 && bytes_per_line == width) {
        // Lines of indices as wide as the image (as the exporter writes
        // them): decoded straight into the pixels.
        for (int row = 0; row < fields.height; ++row)
            if (!lines.fill(image.pixels.data() + static_cast<std::size_t>(row) * width, width))
                return refused(why, "the file ends inside the image");
        image.palette = palette_after_rows(file, kPcxHeaderSize + lines.end());
        return true;
    }
    std::vector<std::uint8_t> line(static_cast<std::size_t>(fields.planes) * bytes_per_line);
    for (int row = 0; row < fields.height; ++row) {
        if (!lines.fill(line.data(), line.size())) return refused(why, "the file ends inside the image");
        std::uint8_t* out = image.pixels.data() + static_cast<std::size_t>(row) * width * channels;
        if (fields.bits == 8) {
            // Plane by plane: indices (copied whole), or the red, green, blue, alpha bytes.
            if (channels == 1) {
                std::memcpy(out, line.data(), width);
            } else {
                for (std::size_t plane = 0; plane < channels; ++plane)
                    for (std::size_t x = 0; x < width; ++x) out[x * channels + plane] = line[plane * bytes_per_line + x];
            }
        } else {
            for (int x = 0; x < fields.width; ++x) out[x] = packed_index(line.data(), fields, x);
        }
    }

    const std::size_t rows_end = kPcxHeaderSize + lines.end();
    if (image.channels == 1) image.palette = palette_after_rows(file, rows_end);
    if (image.bits_per_index < 8) {
        // The header's 16 colours, unless a 256-colour palette follows the rows.
        const std::size_t colours = std::size_t{1} << image.bits_per_index;
        if (image.palette.empty()) image.palette = header_colours(file, fields);
        image.palette.resize(3 * colours);
    }
    return true;
}

}  // namespace wad
