// BandedImage's column access: runs that cross bands, and pixels outside the
// image that are not stored.
#include <gtest/gtest.h>

#include <vector>

#include "common/banded_image.h"

using namespace wad;

namespace {

TEST(BandedImage, ColumnsAcrossBandsAndOutsideTheImage) {
    for (int height : {1, 49, 50, 51, 100, 149, 150, 151, 200, 260}) {
        SCOPED_TRACE(height);
        BandedImage image;
        image.set_up_picture(3, height);
        std::vector<std::uint8_t> run(300);
        for (std::size_t k = 0; k < run.size(); ++k) run[k] = static_cast<std::uint8_t>(k % 200);
        // From two rows above the image to past its bottom: row r gets run[r + 2].
        image.put_column(1, -2, run.data(), static_cast<int>(run.size()));
        image.put_column(3, 0, run.data(), 5);   // a column outside: nothing
        image.put_column(-1, 0, run.data(), 5);
        std::vector<std::uint8_t> column(static_cast<std::size_t>(height));
        for (int x = 0; x < 3; ++x) {
            image.copy_column(x, column.data());
            for (int y = 0; y < height; ++y) {
                const int expected = x == 1 && y + 2 < 300 ? run[static_cast<std::size_t>(y + 2)] : 247;
                ASSERT_EQ(column[static_cast<std::size_t>(y)], expected) << x << "," << y;
                ASSERT_EQ(image.row(y)[x], expected) << x << "," << y;
            }
        }
    }
    BandedImage flat;
    flat.set_up_flat();
    const std::vector<std::uint8_t> pixels(64, 9);
    flat.put_column(63, 0, pixels.data(), 64);
    std::vector<std::uint8_t> column(64);
    flat.copy_column(63, column.data());
    EXPECT_EQ(column, pixels);
    EXPECT_EQ(flat.row(63)[63], 9);
    EXPECT_EQ(flat.row(63)[62], 0);
}

}  // namespace
