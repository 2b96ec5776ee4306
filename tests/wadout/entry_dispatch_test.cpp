// With -c each selected entry goes to the writer for its place and kind:
// shown by the files that each row of the dispatch writes.
#include "tests/wadout/export_fixtures.h"


namespace {

// A 1 x 1 picture: header, one column offset, one post of one pixel.
const std::string kPicture = u16le(1) + u16le(1) + u16le(0) + u16le(0) + u32le(12) + std::string("\0\1\0\x50\0\xFF", 6);
// A sound header (format 3, 11025 Hz, 4 samples) and its samples; as a
// picture it would be 3 wide and 11025 high, which the picture test refuses.
const std::string kSound = u16le(3) + u16le(11025) + u32le(4) + "\x80\x90\xA0\xB0";
const std::string kPlain = std::string(4, '\0') + "data";

Names files_of(const std::string& entry, const WadBuilder& wad) {
    WadoutRun run(wad);
    run.dir.write("wadout.pal", std::string(768, '\x10'));
    const auto result = run.run({"-c", "a.wad", entry});
    EXPECT_EQ(result.status, 0) << entry << ": " << result.out;
    return run.outputs({"wadout.pal"});
}

TEST(EntryDispatch, EachRowWritesItsKindOfFile) {
    WadBuilder wad;
    wad.add("OTHER", kPicture)
        .add("PLAIN", kPlain)
        .add("DSBANG", kSound)
        .add("DSPIC", kPicture)
        .add("D_PIC", kPicture)
        .add("P_START")
        .add("WALLPIC", kPicture)
        .add("WALLRAW", kPlain)
        .add("D_WALL", kPicture)
        .add("DSWALL", kSound)
        .add("P_END")
        .add("S_START")
        .add("F_START")
        .add("FLOOR", std::string(4096, '\x20'))  // in the flat and the sprite section: a flat
        .add("F_END")
        .add("S_END");
    const std::vector<std::pair<std::string, Names>> cases = {
        {"OTHER", {"OTHER.PCX", "OTHER.dgh"}},      // outside the sections, the picture test decides
        {"PLAIN", {"PLAIN.DRI"}},
        {"DSBANG", {"DSBANG.WAV"}},
        {"DSPIC", {"DSPIC.PCX", "DSPIC.dgh"}},      // no sound: on to the picture test
        {"D_PIC", {"D_PIC.MUS"}},                   // music comes before the picture test
        {"WALLPIC", {"WALLPIC.PCX", "WALLPIC.dgh"}},
        {"WALLRAW", {"WALLRAW.DRI"}},
        {"D_WALL", {"D_WALL.PCX", "D_WALL.dgh"}},   // inside a section names do not count
        {"DSWALL", {"DSWALL.DRI"}},
        {"FLOOR", {"FLOOR.PCX"}},
    };
    for (const auto& [entry, files] : cases) EXPECT_EQ(files_of(entry, wad), files) << entry;
}

}  // namespace
