// Reading and writing PNG through libpng. libpng reports an error by a
// longjmp out of its own code, so every libpng call that may fail runs in a
// plain step function under run_guarded: the frames a jump can skip are
// libpng's and those steps and callbacks, which hold only C state. The C++
// side owns the libpng structs and every buffer (RAII) and turns a jump into
// a Failure carrying libpng's message.
#include "common/png_format.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "common/failure.h"
#include "common/palette.h"

namespace wad {

namespace {

constexpr int kTransparent = kTransparentIndex;
constexpr int kPaletteColours = 256;
// libpng takes chunk names as five-byte records, four letters and a closing zero; comparisons look
// at the four letters.
constexpr png_byte kGrabName[5] = {'g', 'r', 'A', 'b', '\0'};

// libpng's last error message, filled in by on_error before its jump.
struct ErrorText {
    // A longer message is cut to 255 characters and the closing zero.
    char text[256];
};

// Must not return: libpng takes its error handler to leave for good. The message is copied first,
// because its storage may belong to a frame that the jump abandons. The jump lands in the setjmp
// of the run_guarded call under way.
[[noreturn]] void on_error(png_structp png, png_const_charp message) {
    auto* error = static_cast<ErrorText*>(png_get_error_ptr(png));
    std::snprintf(error->text, sizeof error->text, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped; with a null handler libpng would fall back on its own, which prints them.
void on_warning(png_structp, png_const_charp) {}

using PngStep = void (*)(png_structp png, png_infop info, void* context);

// Runs one step; false when libpng jumped back with an error.
bool run_guarded(png_structp png, png_infop info, PngStep step, void* context) {
    // setjmp gives 0 when first called and 1 when on_error jumps back here. The jump target is
    // valid only while this frame lives, so each step gets a fresh setjmp instead of sharing an
    // earlier one.
    if (setjmp(png_jmpbuf(png))) return false;
    step(png, info, context);
    return true;
}

// The throw happens after run_guarded has returned, so the exception unwinds from ordinary C++
// code and the destructors of the caller's buffers and structs run as usual.
void guarded(png_structp png, png_infop info, const ErrorText& error, PngStep step, void* context) {
    if (!run_guarded(png, info, step, context)) throw Failure(error.text);
}

// ---- Reading ----

class ReadStruct {
public:
    explicit ReadStruct(ErrorText& error)
        : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, on_error, on_warning)),
          info_(png_ ? png_create_info_struct(png_) : nullptr) {
        // info_ is null too when png_ could not be made, so one test covers both failures. A
        // constructor that throws gets no destructor call, hence the release by hand of a png_
        // that was made.
        if (!info_) {
            png_destroy_read_struct(png_ ? &png_ : nullptr, nullptr, nullptr);
            throw Failure("out of memory");
        }
    }
    ReadStruct(const ReadStruct&) = delete;
    ReadStruct& operator=(const ReadStruct&) = delete;
    // Also frees the palette and chunk data that libpng handed out as pointers, so whatever is to
    // outlast the reader must be copied before this.
    ~ReadStruct() { png_destroy_read_struct(&png_, &info_, nullptr); }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    // Declared before info_ because members are initialised in this order and info_ is created
    // from png_.
    png_structp png_;
    png_infop info_;
};

// A cursor over the caller's bytes, which it does not own; position stays at or below size.
struct ReadSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

void on_read(png_structp png, png_bytep into, png_size_t count) {
    auto* source = static_cast<ReadSource*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding to position, so a huge count cannot wrap round.
    // With size 100 and position 96, a request for 8 exceeds the remaining 4; png_error jumps away
    // and nothing is copied.
    if (count > source->size - source->position) png_error(png, "the file ends early");
    std::memcpy(into, source->data + source->position, count);
    source->position += count;
}

struct Header {
    png_uint_32 width;
    png_uint_32 height;
    int bit_depth;
    int colour_type;
};

void read_header(png_structp png, png_infop info, void* context) {
    auto* header = static_cast<Header*>(context);
    // The grAb chunk is kept wherever it stands; other unknown chunks go.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, kGrabName, 1);
    // A damaged chunk of any kind refuses the file: libpng would drop a
    // damaged grAb or tRNS and so lose offsets or transparency unseen.
    png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_ERROR_QUIT);
    // Reads the chunks ahead of the pixel data, so the chunk and checksum settings above have to
    // be in place first.
    png_read_info(png, info);
    png_get_IHDR(png, info, &header->width, &header->height, &header->bit_depth, &header->colour_type, nullptr,
                 nullptr, nullptr);
}

// What the transformations make of the rows, and the palette.
struct Layout {
    bool indexed;
    // Bytes per row after the transformations, not as stored in the file.
    png_size_t row_bytes;
    // Points into libpng's own storage, as palette_alpha does; both are valid only while the
    // ReadStruct lives.
    png_colorp palette;
    int palette_count;
    png_bytep palette_alpha;
    int alpha_count;
};

// Indexed images keep their indices, one byte each; every other kind
// becomes 8-bit RGBA.
void set_transformations(png_structp png, png_infop info, void* context) {
    auto* layout = static_cast<Layout*>(context);
    const int colour_type = png_get_color_type(png, info);
    const int bit_depth = png_get_bit_depth(png, info);
    layout->indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
    if (layout->indexed) {
        // Spreads packed indices to a byte each without scaling their values: at 2 bits, the byte
        // 0x1B becomes 0, 1, 2, 3.
        if (bit_depth < 8) png_set_packing(png);
    } else {
        // png_set_expand turns a tRNS chunk into an alpha channel, so the opaque filler below is
        // added only when the image has neither alpha nor tRNS; each way a pixel ends up with four
        // bytes.
        const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
        png_set_expand(png);
        if (bit_depth == 16) png_set_scale_16(png);
        if ((colour_type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
        if ((colour_type & PNG_COLOR_MASK_ALPHA) == 0 && !transparency) png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    }
    // Has to come before png_read_update_info, which settles the transformations; png_read_image
    // then goes through all passes of an interlaced image.
    png_set_interlace_handling(png);
    // From here on info describes the transformed rows. The file's own colour type and depth were
    // therefore fetched above, and the row size is fetched below.
    png_read_update_info(png, info);
    layout->row_bytes = png_get_rowbytes(png, info);
    layout->palette = nullptr;
    layout->palette_count = 0;
    layout->palette_alpha = nullptr;
    layout->alpha_count = 0;
    if (layout->indexed) {
        png_get_PLTE(png, info, &layout->palette, &layout->palette_count);
        if (png_get_valid(png, info, PNG_INFO_tRNS))
            png_get_tRNS(png, info, &layout->palette_alpha, &layout->alpha_count, nullptr);
    }
}

struct PixelRows {
    png_bytepp rows;
};

// Reading on to the end of the file also collects a grAb chunk that stands after the pixels, and
// lets a damaged or cut-off tail refuse the file.
void read_pixels(png_structp png, png_infop info, void* context) {
    png_read_image(png, static_cast<PixelRows*>(context)->rows);
    png_read_end(png, info);
}

// Each byte is widened to unsigned before the shift, since a high byte shifted by 24 would not fit
// a signed int. FF FF FF F8 gives -8.
std::int32_t big_endian_s32(const png_byte* p) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
                                     (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]));
}

// The first grAb chunk of the file, if any.
std::optional<PngOffsets> grab_offsets(png_structp png, png_infop info) {
    png_unknown_chunkp chunks = nullptr;
    const int count = png_get_unknown_chunks(png, info, &chunks);
    for (int i = 0; i < count; ++i) {
        if (std::memcmp(chunks[i].name, kGrabName, 4) != 0) continue;
        // The payload is two 32-bit numbers. A first grAb of another size refuses the file; no
        // later one is tried.
        if (chunks[i].size != 8)
            throw Failure(format_text("grAb chunk of %zu bytes, not 8", static_cast<std::size_t>(chunks[i].size)));
        return PngOffsets{big_endian_s32(chunks[i].data), big_endian_s32(chunks[i].data + 4)};
    }
    return std::nullopt;
}

// ---- Writing ----

class WriteStruct {
public:
    explicit WriteStruct(ErrorText& error)
        : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_error, on_warning)),
          info_(png_ ? png_create_info_struct(png_) : nullptr) {
        // As in ReadStruct: one test for both structs, and png_ released by hand because the
        // destructor will not run.
        if (!info_) {
            png_destroy_write_struct(png_ ? &png_ : nullptr, nullptr);
            throw Failure("out of memory");
        }
    }
    WriteStruct(const WriteStruct&) = delete;
    WriteStruct& operator=(const WriteStruct&) = delete;
    ~WriteStruct() { png_destroy_write_struct(&png_, &info_); }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_;
    png_infop info_;
};

struct WriteSink {
    std::vector<std::uint8_t>* bytes;
};

void on_write(png_structp png, png_bytep data, png_size_t count) {
    auto* sink = static_cast<WriteSink*>(png_get_io_ptr(png));
    bool failed = false;
    // An exception from the growing vector must not pass through libpng's C frames, so it is
    // caught here and reported as a libpng error instead.
    try {
        sink->bytes->insert(sink->bytes->end(), data, data + count);
    } catch (...) {
        failed = true;
    }
    // The jump leaves only after the handler has finished.
    if (failed) png_error(png, "out of memory");
}

// Nothing to flush in memory, yet the function is needed: given a null one, libpng would use its
// default, which treats the io pointer as a FILE.
void on_flush(png_structp) {}

// Borrowed pointers to what write_png or its caller holds; they must stay valid until write_image
// has finished.
struct WriteJob {
    png_uint_32 width;
    png_uint_32 height;
    const std::uint8_t* indices;
    png_const_colorp palette;
    png_const_bytep alpha;  // 248 entries: index 247 transparent
    png_byte grab[8];
    bool with_grab;
};

void write_image(png_structp png, png_infop info, void* context) {
    const auto* job = static_cast<const WriteJob*>(context);
    png_set_IHDR(png, info, job->width, job->height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Small images of indices: zlib's fastest level and a small state cost
    // little in size, and keep zlib's buffers off fresh pages per image.
    png_set_compression_level(png, 1);
    png_set_compression_mem_level(png, 4);
    // Filters store differences between neighbouring bytes, which helps little with indices, whose
    // numbers say nothing about how close two colours are.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_PLTE(png, info, job->palette, kPaletteColours);
    // PNG takes entries past the end of this table as opaque, so it can stop at index 247: 248
    // entries instead of 256.
    png_set_tRNS(png, info, job->alpha, kTransparent + 1, nullptr);
    if (job->with_grab) {
        png_unknown_chunk chunk{};
        std::memcpy(chunk.name, kGrabName, sizeof chunk.name);
        chunk.data = const_cast<png_bytep>(job->grab);  // copied by libpng
        chunk.size = sizeof job->grab;
        // Puts the chunk after the image header and ahead of the palette.
        chunk.location = PNG_HAVE_IHDR;
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, kGrabName, 1);
        png_set_unknown_chunks(png, info, &chunk, 1);
    }
    // Writes out the header, palette, transparency and grAb, so all of them must be set by now.
    png_write_info(png, info);
    for (png_uint_32 row = 0; row < job->height; ++row)
        png_write_row(png, job->indices + static_cast<std::size_t>(row) * job->width);
    png_write_end(png, info);
}

// The reverse of big_endian_s32; going through unsigned gives negative values their two's
// complement bytes, -8 becoming FF FF FF F8.
void put_big_endian_s32(png_byte* p, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    p[0] = static_cast<png_byte>(v >> 24);
    p[1] = static_cast<png_byte>(v >> 16);
    p[2] = static_cast<png_byte>(v >> 8);
    p[3] = static_cast<png_byte>(v);
}

}  // namespace

PngImage read_png(std::span<const std::uint8_t> file, PngSizeLimit limit) {
    // The length is tested first because the comparison reads 8 bytes. It does not move the read
    // position, so libpng starts at 0 and reads the signature again itself.
    if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0) throw Failure("not a PNG file");
    // Declared before the reader, which keeps a pointer to it, so that it is destroyed after the
    // reader.
    ErrorText error{};
    ReadStruct reader(error);
    ReadSource source{file.data(), file.size(), 0};
    png_set_read_fn(reader.png(), &source, on_read);

    Header header{};
    guarded(reader.png(), reader.info(), error, read_header, &header);
    // Checked before the pixel buffer is sized, so a header claiming enormous dimensions costs no
    // memory for pixels.
    if (header.width > static_cast<png_uint_32>(limit.width) || header.height > static_cast<png_uint_32>(limit.height))
        throw Failure(format_text("%u x %u pixels, more than %d x %d", static_cast<unsigned>(header.width),
                                  static_cast<unsigned>(header.height), limit.width, limit.height));

    Layout layout{};
    guarded(reader.png(), reader.info(), error, set_transformations, &layout);
    PngImage image;
    image.width = static_cast<int>(header.width);
    image.height = static_cast<int>(header.height);
    image.indexed = layout.indexed;
    const std::size_t pixel_bytes = image.indexed ? 1 : 4;
    const std::size_t row_bytes = static_cast<std::size_t>(image.width) * pixel_bytes;
    // libpng will write rows of its own size into a buffer laid out with ours, so the two must
    // agree: 10 RGBA pixels have to come to 40 bytes.
    if (layout.row_bytes != row_bytes) throw Failure("unsupported pixel layout");
    if (image.indexed) {
        for (int i = 0; i < layout.palette_count; ++i) {
            image.palette.push_back(layout.palette[i].red);
            image.palette.push_back(layout.palette[i].green);
            image.palette.push_back(layout.palette[i].blue);
        }
        // tRNS may cover fewer colours than the palette: with 3 alpha values for 16 colours, the
        // other 13 stay at 255.
        image.palette_alpha.assign(static_cast<std::size_t>(layout.palette_count), 255);
        for (int i = 0; i < layout.alpha_count && i < layout.palette_count; ++i)
            image.palette_alpha[static_cast<std::size_t>(i)] = layout.palette_alpha[i];
    }

    image.pixels.resize(row_bytes * static_cast<std::size_t>(image.height));
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    // The row pointers lead into image.pixels, which must not be resized until the reading is
    // done.
    for (std::size_t row = 0; row < rows.size(); ++row) rows[row] = image.pixels.data() + row * row_bytes;
    PixelRows pixel_rows{rows.data()};
    guarded(reader.png(), reader.info(), error, read_pixels, &pixel_rows);

    // An 8-bit image may have a palette of 16 colours and still hold the index 200. Refusing it
    // here means that indices of a returned image fall inside its palette.
    if (image.indexed)
        for (const std::uint8_t index : image.pixels)
            if (index >= layout.palette_count)
                throw Failure(format_text("pixel index %d beyond the palette of %d colours", index, layout.palette_count));
    // Comes after read_pixels, so chunks behind the image data are known as well.
    image.offsets = grab_offsets(reader.png(), reader.info());
    return image;
}

std::vector<std::uint8_t> write_png(int width, int height, std::span<const std::uint8_t> indices,
                                    std::span<const std::uint8_t> palette, std::optional<PngOffsets> offsets) {
    // The signs are tested first, so a negative size is not cast to a huge one. A 10 x 4 image
    // needs exactly 40 indices, since write_image takes its rows from them without a further
    // check.
    if (width < 1 || height < 1 || indices.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) ||
        palette.size() != 3 * kPaletteColours)
        throw Failure("PNG image of a wrong size");
    png_color colours[kPaletteColours];
    for (int i = 0; i < kPaletteColours; ++i)
        colours[i] = png_color{palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
    png_byte alpha[kTransparent + 1];
    std::memset(alpha, 255, sizeof alpha);
    alpha[kTransparent] = 0;

    WriteJob job{};
    job.width = static_cast<png_uint_32>(width);
    job.height = static_cast<png_uint_32>(height);
    job.indices = indices.data();
    job.palette = colours;
    job.alpha = alpha;
    job.with_grab = offsets.has_value();
    if (offsets) {
        put_big_endian_s32(job.grab, offsets->left);
        put_big_endian_s32(job.grab + 4, offsets->top);
    }

    // Room for the chunks around the image and its indices, mostly enough.
    std::vector<std::uint8_t> bytes;
    // Only a reservation: on_write lets the vector grow when the file turns out longer.
    bytes.reserve(indices.size() + 2048);
    ErrorText error{};
    WriteStruct writer(error);
    WriteSink sink{&bytes};
    png_set_write_fn(writer.png(), &sink, on_write, on_flush);
    // On a libpng error this throws, and the partly written bytes are discarded with the local
    // vector.
    guarded(writer.png(), writer.info(), error, write_image, &job);
    return bytes;
}

}  // namespace wad
