// The tests' own decoders of DOOM pictures (posts per column) and of
// 256-colour run-length PCX images.
#include "tests/support/doom_picture.h"


#include "tests/support/scratch.h"

// Turns picture and PCX bytes into a DecodedImage that tests can compare pixel by pixel, and
// shapes a raw palette the way an exported image carries it. Both decoders read little-endian
// fields through the scratch helpers, which do not check bounds, so each size test has to come
// before the reads it covers. Input that fails a test gives nullopt instead of a partial image.
std::string shown_palette(const std::string& palette, bool keep_transparent) {
    std::string shown = palette.substr(0, 768);
    // The length 3 is explicit because the colour starts with a zero byte, which would end a plain
    // C string.
    if (!keep_transparent) shown.replace(3 * 247, 3, std::string("\x00\xFF\xFF", 3));
    return shown;
}

std::optional<DecodedImage> decode_doom_picture(const std::string& bytes) {
    if (bytes.size() < 8) return std::nullopt;
    DecodedImage image;
    image.width = s16le_at(bytes, 0);
    image.height = s16le_at(bytes, 2);
    image.left = s16le_at(bytes, 4);
    image.top = s16le_at(bytes, 6);
    if (image.width < 1 || image.height < 1) return std::nullopt;
    if (bytes.size() < 8 + 4u * image.width) return std::nullopt;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, -1);
    for (int x = 0; x < image.width; ++x) {
        std::size_t at = static_cast<std::size_t>(u32le_at(bytes, 8 + 4u * x));
        while (true) {
            if (at >= bytes.size()) return std::nullopt;
            const int top = static_cast<unsigned char>(bytes[at]);
            if (top == 255) break;
            if (at + 2 >= bytes.size()) return std::nullopt;
            const int length = static_cast<unsigned char>(bytes[at + 1]);
            // A post is top, length, a padding byte, the pixels and another padding byte: with
            // length 5 at 100, pixels fill 103 to 107, 108 must exist and the next post starts at
            // 109.
            if (at + 3 + length >= bytes.size()) return std::nullopt;
            for (int k = 0; k < length; ++k) {
                // Rows past the bottom edge are dropped, not treated as damage.
                if (top + k < image.height)
                    image.pixels[static_cast<std::size_t>(top + k) * image.width + x] =
                        static_cast<unsigned char>(bytes[at + 3 + k]);
            }
            at += 4 + length;
        }
    }
    return image;
}

std::optional<DecodedImage> decode_pcx(const std::string& bytes) {
    if (bytes.size() < 128 + 769) return std::nullopt;
    if (bytes[0] != 10 || bytes[1] != 5 || bytes[2] != 1 || bytes[3] != 8) return std::nullopt;
    DecodedImage image;
    // Bounds are inclusive: 0 to 319 gives 320.
    image.width = s16le_at(bytes, 8) - s16le_at(bytes, 4) + 1;
    image.height = s16le_at(bytes, 10) - s16le_at(bytes, 6) + 1;
    const int bytes_per_line = static_cast<int>(u16le_at(bytes, 66));
    if (image.width < 1 || image.height < 1 || bytes_per_line < image.width) return std::nullopt;
    std::size_t at = 128;
    for (int y = 0; y < image.height; ++y) {
        int x = 0;
        while (x < bytes_per_line) {
            if (at >= bytes.size()) return std::nullopt;
            int value = static_cast<unsigned char>(bytes[at++]);
            int count = 1;
            // The low six bits count a run: 197 repeats the next byte 5 times.
            if (value >= 192) {
                count = value - 192;
                if (at >= bytes.size()) return std::nullopt;
                value = static_cast<unsigned char>(bytes[at++]);
            }
            // Padding beyond the width is consumed but not stored; a run is cut at the line's end.
            for (int k = 0; k < count && x < bytes_per_line; ++k, ++x)
                if (x < image.width) image.pixels.push_back(value);
        }
    }
    // The palette must end the file: marker 12, then exactly 768 bytes.
    if (at >= bytes.size() || bytes[at] != 12 || bytes.size() - at - 1 != 768) return std::nullopt;
    image.palette = bytes.substr(at + 1);
    return image;
}
