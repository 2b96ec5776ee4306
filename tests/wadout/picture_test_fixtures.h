// Fixtures for the picture, flat and PCX tests: DOOM pictures built from
// posts, a recognisable palette, and the pixels a test expects to see.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/doom_picture.h"
#include "tests/support/scratch.h"


namespace picture_fixtures {

inline constexpr int kTransparent = 247;

struct Post {
    int top;
    std::string pixels;
};

// One column's data: each post as top row, length, a pad byte, the pixels and
// a pad byte; then 255.
inline std::string column_data(const std::vector<Post>& posts) {
    std::string bytes;
    for (const auto& post : posts) {
        bytes += static_cast<char>(post.top);
        bytes += static_cast<char>(post.pixels.size());
        bytes += '\x7F';
        bytes += post.pixels;
        bytes += '\x7F';
    }
    return bytes + '\xFF';
}

// A picture whose column offsets are given; data follows the offset table.
inline std::string picture_with_offsets(int width, int height, int left, int top,
                                        const std::vector<std::uint32_t>& offsets, const std::string& data) {
    std::string bytes = u16le(static_cast<unsigned>(width) & 0xFFFF) + u16le(static_cast<unsigned>(height) & 0xFFFF) +
                        u16le(static_cast<unsigned>(left) & 0xFFFF) + u16le(static_cast<unsigned>(top) & 0xFFFF);
    for (auto offset : offsets) bytes += u32le(offset);
    return bytes + data;
}

// A picture with one column of data per column, stored left to right.
inline std::string picture(int width, int height, int left, int top, const std::vector<std::string>& columns) {
    std::vector<std::uint32_t> offsets;
    std::string data;
    const auto table_end = static_cast<std::uint32_t>(8 + 4 * columns.size());
    for (const auto& column : columns) {
        offsets.push_back(table_end + static_cast<std::uint32_t>(data.size()));
        data += column;
    }
    return picture_with_offsets(width, height, left, top, offsets, data);
}

// 768 bytes in which every entry differs from its neighbours.
inline std::string test_palette() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
        bytes += static_cast<char>(255 - i);
        bytes += static_cast<char>((i * 7) & 0xFF);
    }
    return bytes;
}

// Pixels row by row, all transparent, to be filled in by a test.
struct Pixels {
    int width;
    int height;
    std::vector<int> values;

    Pixels(int w, int h) : width(w), height(h), values(static_cast<std::size_t>(w) * h, kTransparent) {}
    int& at(int x, int y) { return values[static_cast<std::size_t>(y) * width + x]; }
};

}  // namespace picture_fixtures
