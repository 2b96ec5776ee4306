// The picture test and the export of pictures and flats. Everything an image
// needs (palette, offsets, columns, a flat's 4096 bytes) is read before its
// files are created, so a missing palette or damaged entry leaves none.
#include "wadout/picture_export.h"

#include <algorithm>
#include <cstdint>

#include "common/shown_text.h"
#include "common/failure.h"
#include "wadout/entry_window.h"
#include "wadout/image_file.h"
#include "wadout/palette_file.h"

namespace wad::wadout {

namespace {

// The one-line picture header file beside the image: width, height, offsets.
// Neither file replaces an older one until both are complete.
void write_picture_header_file(const EntryExport& entry, const std::string& path, const FoundPicture& picture,
                               OutputFile& image_file) {
    OutputFile file = create_output(entry, path);
    OutputFile::replace_together(image_file, file);
    const PictureSize size = picture.prepared ? PictureSize{picture.prepared->width, picture.prepared->height}
                                              : PictureSize{static_cast<std::int16_t>(picture.image.width()),
                                                            static_cast<std::int16_t>(picture.image.height())};
    const std::string line = picture_header_line(size, picture.offsets);
    finish_output(entry, std::move(file), std::vector<std::uint8_t>(line.begin(), line.end()));
}

// Writes and closes the created image file, then reports its size.
void write_image(const EntryExport& entry, OutputFile file, std::vector<std::uint8_t> bytes) {
    const auto written = static_cast<std::int32_t>(bytes.size());
    const std::string path = file.path();
    finish_output(entry, std::move(file), std::move(bytes));
    if (!entry.settings.quiet)
        entry.console.print("Wrote %ld bytes to %s.\n", static_cast<long>(written), shown(path).c_str());
}

}  // namespace

std::optional<FoundPicture> picture_test(InputFile& archive, const WadEntry& record) {
    EntryWindow window(archive, record.position, entry_window_size(record.size));
    const std::uint8_t* first = window.view(0, 4);
    if (!first || !picture_size_accepted(picture_size(first))) return std::nullopt;

    // An entry whose header, column table or columns do not lie inside it is
    // no picture (ENDOOM, GL_SEGS, NODES often pass the size test): it goes
    // on down the dispatch. A picture that lies inside its entry but not
    // inside the archive is damaged.
    FoundPicture found;
    const auto length = static_cast<std::uint64_t>(std::max<std::int32_t>(record.size, 0));
    const PictureDecode result = decode_picture(window, length, found.offsets, found.image);
    if (result == PictureDecode::not_a_picture) return std::nullopt;
    found.whole = result == PictureDecode::decoded;
    return found;
}

std::optional<FoundPicture> picture_test(const EntryExport& entry) {
    if (entry.pipeline) {
        if (auto prepared = entry.pipeline->take(entry.index, PreparedKind::picture)) {
            if (prepared->decode != PictureDecode::decoded) return std::nullopt;
            FoundPicture found;
            found.whole = true;
            found.offsets = prepared->offsets;
            found.prepared = std::move(prepared);
            return found;
        }
    }
    return picture_test(entry.archive, entry.record);
}

void export_picture(const EntryExport& entry, FoundPicture picture) {
    const OutputName name = name_output(entry);
    const Palette& palette = entry.palette_file.palette();
    // A picture cut short by the end of the archive fails before any file is
    // made; no pixel is invented for it.
    if (!picture.whole) throw Failure(past_end_message(entry));

    // The image file is created first, then the picture header file; when
    // that one cannot be created, neither appears.
    OutputFile image_file = create_output(entry, image_file_name(entry.settings, name.base));
    write_picture_header_file(entry, name.base + ".dgh", picture, image_file);
    if (picture.prepared && picture.prepared->palette != palette) {
        // Prepared with another palette: the picture is decoded again here.
        const auto again = picture_test(entry.archive, entry.record);
        if (!again) throw Failure(past_end_message(entry));
        write_image(entry, std::move(image_file),
                    encode_image_file(entry.settings, again->image, palette, again->offsets));
        return;
    }
    // An image file prepared with this palette is written as it is.
    write_image(entry, std::move(image_file),
                picture.prepared ? std::move(picture.prepared->image_file)
                                 : encode_image_file(entry.settings, picture.image, palette, picture.offsets));
}

void export_flat(const EntryExport& entry) {
    const OutputName name = name_output(entry);
    const Palette& palette = entry.palette_file.palette();
    std::optional<PreparedOutput> prepared;
    if (entry.pipeline) prepared = entry.pipeline->take(entry.index, PreparedKind::flat);
    if (prepared && prepared->palette == palette) {
        // Its 4096 bytes were read and encoded ahead of the walk.
        OutputFile image_file = create_output(entry, image_file_name(entry.settings, name.base));
        write_image(entry, std::move(image_file), std::move(prepared->image_file));
        return;
    }
    // Always 4096 bytes, whatever the entry's size: a shorter flat takes the
    // bytes that follow it in the archive; the archive's end fails the entry.
    std::uint8_t bytes[kFlatSize];
    if (entry.archive.read_at(bytes, kFlatSize, entry.record.position) != static_cast<long>(kFlatSize))
        throw Failure(past_end_message(entry));
    BandedImage image;
    decode_flat(bytes, image);
    OutputFile image_file = create_output(entry, image_file_name(entry.settings, name.base));
    write_image(entry, std::move(image_file), encode_image_file(entry.settings, image, palette, std::nullopt));
}

}  // namespace wad::wadout
