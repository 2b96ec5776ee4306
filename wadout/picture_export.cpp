// The picture test and the export of pictures and flats. Everything an image
// needs (palette, offsets, columns, a flat's 4096 bytes) is read before its
// files are created, so a missing palette or damaged entry leaves none.
#include "wadout/picture_export.h"

#include "common/failure.h"
#include "common/little_endian.h"
#include "common/pcx_format.h"
#include "wadout/palette_file.h"
#include "wadout/picture_export_columns.h"

namespace wad::wadout {

namespace {

constexpr int kMaxWidth = 320;
constexpr int kMaxHeight = 200;
constexpr std::size_t kFlatBytes = BandedImage::kFlatSide * BandedImage::kFlatSide;

// The one-line picture header file beside the image: width, height, offsets.
void write_picture_header_file(const EntryExport& entry, const std::string& path, PictureSize size,
                               std::int16_t left, std::int16_t top) {
    OutputFile file = create_output(entry, path);
    file.write_text(format_text("%d,%d,%d,%d\r\n", size.width, size.height, left, top));
    file.close();
}

// Writes and closes the created image file, then reports its size.
void write_image(const EntryExport& entry, OutputFile& file, const BandedImage& image, const Palette& palette) {
    const std::vector<std::uint8_t> bytes = encode_pcx(image, palette, entry.settings.keep_transparent);
    file.write(bytes.data(), bytes.size());
    file.close();
    const auto written = static_cast<std::int32_t>(bytes.size());
    if (!entry.settings.quiet)
        entry.console.print("Wrote %ld bytes to %s.\n", static_cast<long>(written), file.path().c_str());
}

}  // namespace

bool picture_test(InputFile& archive, std::int32_t entry_position, PictureSize& size) {
    std::uint8_t bytes[4] = {};
    const bool whole = archive.read(bytes, sizeof bytes) == sizeof bytes;
    size.width = le::s16(bytes);
    size.height = le::s16(bytes + 2);
    if (whole && size.width >= 1 && size.width <= kMaxWidth && size.height >= 1 && size.height <= kMaxHeight)
        return true;
    archive.seek(entry_position);
    return false;
}

void export_picture(const EntryExport& entry, PictureSize size) {
    const OutputName name = name_output(entry);
    const Palette palette = read_palette_file();

    // The whole entry is read through one window from its first byte.
    const std::int64_t start = entry.record.position;
    ArchiveWindow window(entry.archive, start, picture_window_size(entry.record.size));
    std::uint8_t offsets[4];
    if (!window.copy(start + 4, offsets, sizeof offsets)) throw Failure(past_end_message(entry));
    const std::int16_t left = le::s16(offsets);
    const std::int16_t top = le::s16(offsets + 2);

    std::vector<std::int64_t> columns(static_cast<std::size_t>(size.width));
    for (std::size_t x = 0; x < columns.size(); ++x) {
        std::uint8_t field[4];
        if (!window.copy(start + 8 + 4 * static_cast<std::int64_t>(x), field, sizeof field))
            throw Failure(past_end_message(entry));
        columns[x] = start + le::u32(field);
    }
    BandedImage image;
    image.set_up_picture(size.width, size.height);
    // A column that runs past the end of the archive fails the entry before
    // any file is made; no pixel is invented for it.
    if (!decode_picture_columns(window, columns, image)) throw Failure(past_end_message(entry));

    // The image file is created first, then the picture header file; when
    // that one cannot be created, the empty image file stays.
    OutputFile image_file = create_output(entry, name.base + ".PCX");
    write_picture_header_file(entry, name.base + ".dgh", size, left, top);
    write_image(entry, image_file, image, palette);
}

void export_flat(const EntryExport& entry) {
    const OutputName name = name_output(entry);
    const Palette palette = read_palette_file();
    // Always 4096 bytes, whatever the entry's size: a shorter flat takes the
    // bytes that follow it in the archive; the archive's end fails the entry.
    BandedImage image;
    image.set_up_flat();
    if (entry.archive.read(image.row(0), kFlatBytes) < kFlatBytes) throw Failure(past_end_message(entry));
    OutputFile image_file = create_output(entry, name.base + ".PCX");
    write_image(entry, image_file, image, palette);
}

}  // namespace wad::wadout
