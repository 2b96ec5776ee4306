// Writes sample.wad: a small archive with one entry of every kind the
// programs convert (palette, sprite, wall patch, flat, sound, music, map),
// made from nothing, so the whole road can be tried without game data.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/archive_image.h"
#include "common/banded_image.h"
#include "common/doom_picture.h"
#include "common/doom_sound.h"
#include "common/files.h"
#include "common/little_endian.h"
#include "common/wad_records.h"

using namespace wad;
using wad::tools::archive_image;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Keeps the low 16 bits, low byte first, so both signed fields and unsigned marks such as 0xFFFF
// can be passed as int.
void put16(Bytes& out, int value) {
    std::uint8_t b[2];
    le::put16(b, static_cast<std::uint16_t>(value));
    for (auto byte : b) out.push_back(byte);
}

// Appends the whole fixed-width name field, not just the characters of the name, so the fields
// after it keep their offsets in the record.
void put_name(Bytes& out, const std::string& name) {
    const EntryName field = EntryName::from_text(name);
    out.insert(out.end(), field.field.begin(), field.field.end());
}

Bytes palette() {
    Bytes out;
    // 256 colours of three bytes give 768 bytes. The mask wraps the middle component: i = 37 gives
    // 259, stored as 3.
    for (int i = 0; i < 256; ++i) {
        out.push_back(static_cast<std::uint8_t>(i));
        out.push_back(static_cast<std::uint8_t>((i * 7) & 0xFF));
        out.push_back(static_cast<std::uint8_t>(255 - i));
    }
    return out;
}

// A picture: a ring of colour with a transparent centre and corners.
Bytes picture(int width, int height, int left, int top, int colour) {
    BandedImage image;
    image.set_up_picture(width, height);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            // Half a pixel is added to measure from pixel centres, which keeps the ring
            // symmetrical: at width 64, dx runs from -31.5 to 31.5.
            const double dx = x - width / 2.0 + 0.5, dy = y - height / 2.0 + 0.5;
            const double r = std::sqrt(dx * dx + dy * dy);
            // Both radii come from the height, so height 40 colours distances between 8 and 20,
            // while a picture narrower than it is high has its ring cut at the sides. Pixels not
            // put here stay transparent. The colour cycles through eight palette indexes by row.
            if (r < height / 2.0 && r > height / 5.0) image.put(x, y, static_cast<std::uint8_t>(colour + (y % 8)));
        }
    return encode_picture(image, PictureOffsets{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top)});
}

Bytes flat() {
    Bytes out;
    // Writes 4096 bytes row by row, with no header, as a checkerboard of 8 by 8 squares: x = 0, y
    // = 0 gives 104 and x = 8, y = 0 gives 96.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) out.push_back(static_cast<std::uint8_t>(((x / 8 + y / 8) % 2) ? 96 : 104));
    return out;
}

Bytes sound() {
    // At 11025 samples a second this is 0.2 seconds, exactly 88 cycles of the 440 Hz tone.
    const int samples = 2205;
    // The vector starts at header size so that encode can fill it in place; the samples are then
    // appended behind it.
    Bytes out(DoomSoundHeader::kSize);
    DoomSoundHeader{11025, samples}.encode(out.data());
    // The wave swings 100 around the midpoint 128, so values stay within 28 to 228 and fit a byte.
    for (int i = 0; i < samples; ++i)
        out.push_back(static_cast<std::uint8_t>(128 + 100 * std::sin(i * 2 * 3.14159265 * 440 / 11025)));
    return out;
}

Bytes music() {
    // The score starts at 16 because the four identifying bytes and six 16-bit fields come first.
    // The score length must match the four bytes appended at the end.
    Bytes out = {'M', 'U', 'S', 0x1A};
    put16(out, 4);   // score length
    put16(out, 16);  // score start
    put16(out, 1);   // primary channels
    put16(out, 0);   // secondary channels
    put16(out, 0);   // instruments
    put16(out, 0);
    out.insert(out.end(), {0x10, 0x3C, 0x60, 0x60});  // play a note, end
    return out;
}

struct Entry {
    std::string name;
    Bytes data;
};

std::vector<Entry> map_entries() {
    // A square room of four walls with the player start in it.
    Bytes things, linedefs, sidedefs, vertexes, segs, ssectors, nodes, sectors, reject, blockmap;
    for (int v : {64, 64, 90, 1, 7}) put16(things, v);
    // The corners run clockwise, which puts the room on the right, or front, side of each wall;
    // the walls' only sidedefs are on that side.
    const int corners[4][2] = {{0, 0}, {0, 128}, {128, 128}, {128, 0}};
    for (auto& c : corners) {
        put16(vertexes, c[0]);
        put16(vertexes, c[1]);
    }
    for (int i = 0; i < 4; ++i) {
        // The remainder joins the last wall back to corner 0. Wall i uses sidedef i on its right,
        // and 0xFFFF says that it has no left side.
        for (int v : {i, (i + 1) % 4, 1, 0, 0, i, 0xFFFF}) put16(linedefs, v);
        put16(sidedefs, 0);
        put16(sidedefs, 0);
        // The names go in the order upper, lower, middle; "-" means no texture, and a one-sided
        // wall shows just the middle one.
        put_name(sidedefs, "-");
        put_name(sidedefs, "-");
        put_name(sidedefs, "STARTAN3");
        put16(sidedefs, 0);
        for (int v : {i, (i + 1) % 4, i * 16384, i, 0, 0}) put16(segs, v);
    }
    put16(ssectors, 4);
    put16(ssectors, 0);
    // The partition line and two bounding boxes come before the children. The high bit of a child
    // marks a subsector, so both children lead to subsector 0, the only one.
    for (int v : {0, 0, 0, 128, 128, 0, 0, 128, 128, 0, 0, 128, 0x8000, 0x8000}) put16(nodes, v);
    put16(sectors, 0);
    put16(sectors, 128);
    put_name(sectors, "FLOOR4_8");
    put_name(sectors, "CEIL3_5");
    for (int v : {160, 0, 0}) put16(sectors, v);
    // One sector against itself needs one bit, padded to a byte; zero leaves sight checks on.
    reject.push_back(0);
    for (int v : {0, 0, 1, 1, 4, 0, 0, 0xFFFF}) put16(blockmap, v);
    // The empty MAP01 entry must come first and the rest keep this order, since games find a map's
    // entries by their place after its marker.
    return {{"MAP01", {}},      {"THINGS", things}, {"LINEDEFS", linedefs}, {"SIDEDEFS", sidedefs},
            {"VERTEXES", vertexes}, {"SEGS", segs},   {"SSECTORS", ssectors}, {"NODES", nodes},
            {"SECTORS", sectors}, {"REJECT", reject}, {"BLOCKMAP", blockmap}};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "sample.wad";
    std::vector<Entry> entries = {{"PLAYPAL", palette()}, {"DSPISTOL", sound()}, {"D_RUNNIN", music()},
                                  {"TITLEPIC", picture(64, 40, 0, 0, 160)}};
    for (auto& e : map_entries()) entries.push_back(e);
    // The exporter tells sprites, patches and flats by the markers around them, so each of these
    // entries must stay between its pair.
    entries.push_back({"S_START", {}});
    entries.push_back({"TROOA1", picture(41, 57, 19, 52, 64)});
    entries.push_back({"S_END", {}});
    entries.push_back({"P_START", {}});
    entries.push_back({"WALL00_1", picture(64, 128, 0, 0, 80)});
    entries.push_back({"P_END", {}});
    entries.push_back({"F_START", {}});
    entries.push_back({"FLOOR4_8", flat()});
    entries.push_back({"F_END", {}});

    std::vector<std::pair<std::string, std::string>> named;
    for (const auto& entry : entries) named.emplace_back(entry.name, std::string(entry.data.begin(), entry.data.end()));
    const std::string archive = archive_image(named);

    auto out = OutputFile::create(path);
    if (!out) {
        std::fprintf(stderr, "cannot create %s\n", path.c_str());
        return 1;
    }
    out->write_text(archive);
    out->close();
    std::printf("Wrote %s: %zu entries.\n", path.c_str(), entries.size());
    return 0;
}
