// Fixture files for the converter's tests: PCX images encoded as the exporter
// writes them (or with any header fields), WAV files, and the console text
// every confirmed run begins with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/scratch.h"


namespace rawgen_test {

inline const std::string kBanner =
    "RAWGEN - DOOM WAD resource conversion utility 1.1\n"
    "         Please see RAWGEN.DOC for more information.\n\n"
    "         Ready to convert files ? (enter 'Y' to begin) : ";
inline const std::string kStart = kBanner + "\nReading directory...\n\n";

struct PcxEdges {
    int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

inline std::string pcx_header(PcxEdges edges) {
    std::string header(128, '\0');
    header[0] = 10;
    header[1] = 5;
    header[2] = 1;
    header[3] = 8;
    header.replace(4, 8, u16le(edges.xmin & 0xFFFF) + u16le(edges.ymin & 0xFFFF) + u16le(edges.xmax & 0xFFFF) +
                             u16le(edges.ymax & 0xFFFF));
    header[65] = 1;
    header.replace(66, 2, u16le(static_cast<unsigned>(edges.xmax - edges.xmin + 1) & 0xFFFF));
    header.replace(68, 2, u16le(1));
    return header;
}

// One row as the exporter encodes it: runs of 1 to 63, a single byte below
// 192 written alone.
inline std::string pcx_row(const std::vector<std::uint8_t>& row) {
    std::string out;
    std::size_t i = 0;
    while (i < row.size()) {
        std::size_t run = 1;
        while (i + run < row.size() && row[i + run] == row[i] && run < 63) ++run;
        if (run == 1 && row[i] < 192) {
            out.push_back(static_cast<char>(row[i]));
        } else {
            out.push_back(static_cast<char>(192 + run));
            out.push_back(static_cast<char>(row[i]));
        }
        i += run;
    }
    return out;
}

// A whole image: header, rows, marker and a palette.
inline std::string pcx_image(int width, int height, const std::vector<std::uint8_t>& pixels) {
    std::string out = pcx_header({0, 0, width - 1, height - 1});
    for (int y = 0; y < height; ++y)
        out += pcx_row(std::vector<std::uint8_t>(pixels.begin() + y * width, pixels.begin() + (y + 1) * width));
    out.push_back(12);
    out += std::string(768, '\x40');
    return out;
}

inline std::string wav_file(unsigned long rate, unsigned long data_size, const std::string& samples) {
    return "RIFF" + u32le(data_size + 36) + "WAVEfmt " + u32le(16) + u16le(1) + u16le(1) + u32le(rate) +
           u32le(rate) + u16le(1) + u16le(8) + "data" + u32le(data_size) + samples;
}

inline std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

}  // namespace rawgen_test
