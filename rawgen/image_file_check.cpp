// Header and size checks of PCX and PNG files, made before they are read.
#include "rawgen/image_file_check.h"

#include <cstdint>
#include <cstring>

#include "common/failure.h"
#include "common/pcx_format.h"
#include "common/refusal_cause.h"

namespace wad::rawgen {

namespace {

// 320 x 200 pixels of 16-bit red, green, blue and alpha, a filter byte per
// row, stored uncompressed, come to about 1 MB; the rest is room for the
// text, colour profiles and previews that editors write.
constexpr std::int64_t kPngLargestFile = 8 * 1024 * 1024;
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

bool image_file_acceptable(InputKind kind, bool picture, InputFile& file, std::string& why) {
    std::uint8_t header[kPcxHeaderSize];
    const long got = file.read_at(header, sizeof header, 0);
    if (got < 0) return true;  // the read that follows meets the error itself
    const auto length = static_cast<std::size_t>(got);
    const bool png = kind == InputKind::Png;
    // A file too short for its header is refused by its decoder.
    if (png) {
        if (length >= sizeof kPngSignature && std::memcmp(header, kPngSignature, sizeof kPngSignature) != 0)
            return refused(why, "not a PNG file");
    } else if (length >= kPcxHeaderSize &&
               !pcx_header_accepted({header, length}, picture ? PcxLayout::Picture : PcxLayout::Flat, why)) {
        return false;
    }
    const std::int64_t largest = png ? kPngLargestFile : kPcxLargestFile;
    if (file.size() > largest)
        return refused(why, format_text("%lld bytes, more than a %s image of 320 x 200 can need",
                                        static_cast<long long>(file.size()), png ? "PNG" : "PCX"));
    return true;
}

}  // namespace wad::rawgen
