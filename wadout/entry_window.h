// An entry's bytes as the picture decoder asks for them, read from the
// archive at explicit positions through one block, so a picture's data
// costs one read however its columns are laid out.
#pragma once

#include <cstdint>
#include <memory>

#include "common/doom_picture.h"
#include "common/files.h"

namespace wad::wadout {

class EntryWindow final : public PictureBytes {
public:
    // The bytes from the file position start on; capacity is the block's
    // size, made larger when one view needs more.
    EntryWindow(InputFile& archive, std::int64_t start, std::size_t capacity);

    const std::uint8_t* view(std::uint64_t offset, std::size_t count) override {
        if (offset >= loaded_at_ && count <= filled_ && offset - loaded_at_ <= filled_ - count)
            return block_.get() + (offset - loaded_at_);
        return load(offset, count);
    }

private:
    const std::uint8_t* load(std::uint64_t offset, std::size_t count);

    InputFile& archive_;
    std::int64_t start_;
    std::unique_ptr<std::uint8_t[]> block_;  // left uninitialised: reads fill it
    std::size_t capacity_;
    std::uint64_t loaded_at_ = 0;  // offset from start of block_[0]
    std::size_t filled_ = 0;
};

// The block size that holds an entry of this size in one read (a picture
// lies inside its entry), up to 1 MB.
std::size_t entry_window_size(std::int32_t entry_size);

}  // namespace wad::wadout
