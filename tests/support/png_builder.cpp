// The tests' PNG encoder: scan lines of any colour type and depth (Adam7
// passes when interlaced), stored zlib blocks, chunks with their CRCs.
#include "tests/support/png_builder.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Writes a PNG byte by byte from a PngSpec. build_png turns the samples into scan lines, plain or
// in seven passes, wraps them in a stored zlib stream and puts that in a single IDAT chunk between
// the caller's own chunks. png_chunk adds length and checksum to whatever type and data it gets,
// without judging them, so a test can make unusual files. The samples must hold width x height x
// channels values, as they are indexed without a check.
std::uint32_t crc32(const std::string& bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // 0xEDB88320 is the CRC-32 polynomial with its bits reversed, hence the shifts to the
            // right.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) c = table[(c ^ byte) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::string zlib_stored(const std::string& data) {
    std::string out = "\x78\x01";
    std::size_t at = 0;
    // The test comes last so that empty data still yields the final block a stream needs.
    do {
        // A stored block's length has 16 bits: 70000 bytes become blocks of 65535 (flag 0) and
        // 4465 (flag 1).
        const std::size_t n = std::min<std::size_t>(65535, data.size() - at);
        const bool last = at + n == data.size();
        out.push_back(static_cast<char>(last ? 1 : 0));
        out.push_back(static_cast<char>(n & 0xFF));
        out.push_back(static_cast<char>(n >> 8));
        // The length again, complemented, as stored blocks require.
        out.push_back(static_cast<char>(~n & 0xFF));
        out.push_back(static_cast<char>((~n >> 8) & 0xFF));
        out += data.substr(at, n);
        at += n;
    } while (at < data.size());
    // Adler-32 of the uncompressed data: the single byte 97 gives a = 98, b = 98 and so
    // 0x00620062.
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return out + u32be((b << 16) | a);
}

// One scan line (filter type 0) of the pixels at the given columns of a row.
std::string scan_line(const PngSpec& spec, int row, int first_column, int step) {
    const int channels = png_channels(spec.colour_type);
    std::string line(1, '\0');
    unsigned accumulator = 0;
    int bits = 0;
    for (int x = first_column; x < spec.width; x += step) {
        for (int c = 0; c < channels; ++c) {
            const unsigned value = spec.samples[(static_cast<std::size_t>(row) * spec.width + x) * channels + c];
            if (spec.bit_depth == 16) {
                line.push_back(static_cast<char>(value >> 8));
                line.push_back(static_cast<char>(value & 0xFF));
                continue;
            }
            // Packs samples from the high bit down: at depth 2, the values 1, 2, 3, 0 become 0x6C.
            // Values are not masked, so one wider than the depth would spill into its neighbour.
            accumulator = (accumulator << spec.bit_depth) | value;
            bits += spec.bit_depth;
            if (bits == 8) {
                line.push_back(static_cast<char>(accumulator));
                accumulator = 0;
                bits = 0;
            }
        }
    }
    // Fills the last byte with zero bits on the right: 1, 0, 1 at depth 1 give 0xA0.
    if (bits > 0) line.push_back(static_cast<char>(accumulator << (8 - bits)));
    return line;
}

}  // namespace

int png_channels(int colour_type) {
    switch (colour_type) {
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: return 1;
    }
}

std::string u32be(unsigned long value) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
    return out;
}

std::string png_chunk(const std::string& type, const std::string& data) {
    // The CRC covers type and data, not the length.
    return u32be(data.size()) + type + data + u32be(crc32(type + data));
}

std::string build_png(const PngSpec& spec) {
    std::string raw;
    if (!spec.interlaced) {
        for (int y = 0; y < spec.height; ++y) raw += scan_line(spec, y, 0, 1);
    } else {
        // Adam7: first column, first row, column step, row step of each pass.
        static constexpr int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& pass : kPasses) {
            // A pass with no columns must add nothing, not even filter bytes: width 4 skips the
            // pass starting at column 4.
            if (pass[0] >= spec.width) continue;
            for (int y = pass[1]; y < spec.height; y += pass[3]) raw += scan_line(spec, y, pass[0], pass[2]);
        }
    }
    std::string ihdr = u32be(spec.width) + u32be(spec.height);
    ihdr += static_cast<char>(spec.bit_depth);
    ihdr += static_cast<char>(spec.colour_type);
    // Compression method and filter method, both 0.
    ihdr += std::string(2, '\0');
    ihdr += static_cast<char>(spec.interlaced ? 1 : 0);
    std::string file = "\x89PNG\r\n\x1a\n";
    file += png_chunk("IHDR", ihdr);
    for (const auto& chunk : spec.before_image) file += png_chunk(chunk.type, chunk.data);
    file += png_chunk("IDAT", zlib_stored(raw));
    for (const auto& chunk : spec.after_image) file += png_chunk(chunk.type, chunk.data);
    return file + png_chunk("IEND", "");
}
