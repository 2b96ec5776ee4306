// Decoding a DOOM picture's columns of posts into a BandedImage. The archive
// is read through a window of whole blocks, so a picture's data costs one
// read however its columns are laid out.
#pragma once

#include <cstdint>
#include <vector>

#include "common/banded_image.h"
#include "common/files.h"

namespace wad::wadout {

// Bytes of the archive at absolute positions, served from one block that is
// reloaded only when a position falls outside it.
class ArchiveWindow {
public:
    ArchiveWindow(InputFile& archive, std::int64_t start, std::size_t capacity);

    // The byte at a file position; -1 outside the file.
    int at(std::int64_t position) {
        if (position >= start_ && position - start_ < static_cast<std::int64_t>(filled_))
            return block_[static_cast<std::size_t>(position - start_)];
        return load(position);
    }

    // Copies count bytes from a file position; false when the file ends first.
    bool copy(std::int64_t position, std::uint8_t* out, std::size_t count);

private:
    int load(std::int64_t position);

    InputFile& archive_;
    std::vector<std::uint8_t> block_;
    std::int64_t start_ = 0;
    std::size_t filled_ = 0;
};

// The size of window that holds a picture entry of this size in one block.
std::size_t picture_window_size(std::int32_t entry_size);

// Decodes every column (absolute file positions of their data, one per image
// column) into an image already set up and filled. Pixels below the image's
// height are dropped. False when a column's data runs past the end of the
// archive before its closing 255; the columns before it are decoded.
bool decode_picture_columns(ArchiveWindow& window, const std::vector<std::int64_t>& columns, BandedImage& image);

}  // namespace wad::wadout
