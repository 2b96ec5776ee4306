// The manifest's lines: every 8-byte name written and read back the same,
// the kind line first, comments and blank lines, paths with blanks, and the
// lines the grammar refuses.
#include <gtest/gtest.h>

#include "common/manifest_format.h"

using namespace wad;

namespace {

// Builds a name from raw bytes, for names with a NUL or other bytes that would be awkward as text.
// The list may hold up to 8 bytes, the width of a name.
EntryName field(std::initializer_list<std::uint8_t> bytes) {
    EntryName name;
    std::size_t i = 0;
    for (auto b : bytes) name.field[i++] = b;
    return name;
}

// Reads a line as if the kind line had already been seen, which is what the true stands for. If
// the line is refused, the failure is recorded and an empty line is returned, so the caller can go
// on comparing without touching an empty optional.
ManifestLine read_entry(const std::string& text) {
    std::string why;
    const auto line = read_manifest_line(text, true, why);
    EXPECT_TRUE(line) << text << ": " << why;
    return line.value_or(ManifestLine{});
}

// A blank would end the name and a leading # would make the line a comment, so both are written as
// \x and two upper-case hex digits; a backslash is doubled. NULs are written when another byte
// follows them, while those that merely fill up the field are left out: A, 0, B becomes A\x00B
// with nothing after it.
TEST(ManifestFormat, NamesAreWrittenReadablyAndComeBackExactly) {
    const struct {
        EntryName name;
        const char* written;
    } cases[] = {
        {EntryName::from_text("TROOA1"), "TROOA1"},
        {EntryName::from_text("VILE[1"), "VILE[1"},
        {EntryName::from_text("VILE\\1"), "VILE\\\\1"},
        {EntryName::from_text("VILE]1"), "VILE]1"},
        {EntryName::from_text("ABCDEFGH"), "ABCDEFGH"},
        {EntryName::from_text("#1 a"), "\\x231\\x20a"},
        {field({'A', 0, 'B'}), "A\\x00B"},
        {field({'A', 0, 0, 0, 0, 0, 0, 1}), "A\\x00\\x00\\x00\\x00\\x00\\x00\\x01"},
        {field({0xFF, 0x7F, '\r', '\t'}), "\\xFF\\x7F\\x0D\\x09"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escaped_entry_name(c.name), c.written);
        // The longest name here takes 29 characters once escaped, and its path must still be
        // found, so a blank has to follow a name of any width.
        const ManifestLine line = read_entry(manifest_entry_line(c.name, "lumps/X.DRI"));
        EXPECT_EQ(line.type, ManifestLine::Type::entry);
        EXPECT_EQ(line.name, c.name) << c.written;
        EXPECT_EQ(line.path, "lumps/X.DRI");
    }
    // Every byte value, in every place of the name, comes back.
    for (int byte = 1; byte < 256; ++byte) {
        const EntryName name = field({static_cast<std::uint8_t>(byte), 'X', static_cast<std::uint8_t>(byte)});
        EXPECT_EQ(read_entry(manifest_entry_line(name, "")).name, name) << byte;
    }
}

// The path starts at column 10, counted on the name as written: TROOA1 gets 4 blanks, and VILE\\1,
// 7 characters with its doubled backslash, gets 3. Without a path no blanks are added.
TEST(ManifestFormat, LinesAsWadoutWritesThem) {
    EXPECT_EQ(manifest_kind_line(ArchiveKind::iwad), "IWAD\r\n");
    EXPECT_EQ(manifest_kind_line(ArchiveKind::pwad), "PWAD\r\n");
    EXPECT_EQ(manifest_entry_line(EntryName::from_text("S_START"), ""), "S_START\r\n");
    EXPECT_EQ(manifest_entry_line(EntryName::from_text("TROOA1"), "sprites/TROOA1.PCX"),
              "TROOA1    sprites/TROOA1.PCX\r\n");
    EXPECT_EQ(manifest_entry_line(EntryName::from_text("VILE\\1"), "sprites/VILE!1~2.PCX"),
              "VILE\\\\1   sprites/VILE!1~2.PCX\r\n");
    EXPECT_EQ(manifest_comment_line("from doom.wad"), "# from doom.wad\r\n");
}

TEST(ManifestFormat, TheKindComesFirstThenEntries) {
    std::string why;
    const struct {
        const char* text;
        ManifestLine::Type type;
    } before_kind[] = {
        {"", ManifestLine::Type::nothing},       {"   \t\r\n", ManifestLine::Type::nothing},
        {"# IWAD", ManifestLine::Type::nothing}, {"  # a note", ManifestLine::Type::nothing},
        {"IWAD\r\n", ManifestLine::Type::kind},  {" PWAD \n", ManifestLine::Type::kind},
    };
    for (const auto& c : before_kind) {
        const auto line = read_manifest_line(c.text, false, why);
        ASSERT_TRUE(line) << c.text;
        EXPECT_EQ(line->type, c.type) << c.text;
    }
    EXPECT_EQ(read_manifest_line("IWAD", false, why)->kind, ArchiveKind::iwad);
    EXPECT_EQ(read_manifest_line("PWAD", false, why)->kind, ArchiveKind::pwad);
    // The kind is matched in upper case and must stand alone on its line; anything else at this
    // point gets the same message, even a well-formed entry.
    for (const char* refused : {"iwad", "PLAYPAL lumps/PLAYPAL.DRI", "IWAD extra", "WAD"}) {
        // Emptied on each turn so that a message left by the previous line cannot satisfy the
        // comparison.
        why.clear();
        EXPECT_FALSE(read_manifest_line(refused, false, why)) << refused;
        EXPECT_EQ(why, "the archive's kind (IWAD or PWAD) must come before the entries");
    }
    // After the kind, IWAD is a name like any other.
    const ManifestLine iwad = read_entry("IWAD");
    EXPECT_EQ(iwad.name, EntryName::from_text("IWAD"));
    EXPECT_EQ(read_entry("# TROOA1 x").type, ManifestLine::Type::nothing);
}

// Blanks around the name and at the end of the line are dropped, those inside the path are kept,
// and a # past the start of the line is an ordinary character. An escape may use x or X and hex
// digits of either case.
TEST(ManifestFormat, PathsAreTheRestOfTheLine) {
    EXPECT_EQ(read_entry("\tD_E1M1 \t music/D_E1M1.MUS \r\n").path, "music/D_E1M1.MUS");
    EXPECT_EQ(read_entry("MYSOUND my sounds/new one.wav").path, "my sounds/new one.wav");
    EXPECT_EQ(read_entry("mixed lumps/a#b.DRI").name, EntryName::from_text("mixed"));
    EXPECT_EQ(read_entry("mixed lumps/a#b.DRI").path, "lumps/a#b.DRI");
    EXPECT_EQ(read_entry("F_START").path, "");
    EXPECT_EQ(read_entry("a\\x5c\\X5C").name, EntryName::from_text("a\\\\"));
}

// The limit of 8 applies to the decoded bytes, not the characters: \x41BCDEFGHI decodes to the 9
// bytes ABCDEFGHI and is refused, while a fully escaped name of 8 bytes would be longer on the
// line and still fit.
TEST(ManifestFormat, NamesTheGrammarRefuses) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"ABCDEFGHI x.DRI", "a name longer than 8 bytes"},
        {"\\x41BCDEFGHI", "a name longer than 8 bytes"},
        {"\\x00A x.DRI", "a name that begins with a NUL byte"},
        {"A\\y x.DRI", "a backslash in a name that is neither \\\\ nor \\x and two hex digits"},
        {"A\\x4 x.DRI", "a backslash in a name that is neither \\\\ nor \\x and two hex digits"},
        {"A\\", "a backslash in a name that is neither \\\\ nor \\x and two hex digits"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(read_manifest_line(c.text, true, why)) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
    }
}

// The extension must follow a dot in the last part of the path and match to its end: the dot in
// a.pcx/c belongs to a directory, a bare MAP has no dot, and MAPS is more than MAP.
TEST(ManifestFormat, ExtensionsAreComparedWithoutCase) {
    EXPECT_TRUE(path_has_extension("maps/MAP01.MAP", "MAP"));
    EXPECT_TRUE(path_has_extension("maps/map01.map", "MAP"));
    EXPECT_TRUE(path_has_extension("a.b/c.Pcx", "PCX"));
    EXPECT_FALSE(path_has_extension("a.pcx/c", "PCX"));
    EXPECT_FALSE(path_has_extension("MAP", "MAP"));
    EXPECT_FALSE(path_has_extension("x.MAPS", "MAP"));
}

TEST(ManifestFormat, TheKindOfAnArchive) {
    WadHeader header;
    header.identification = {'I', 'W', 'A', 'D'};
    EXPECT_EQ(archive_kind_of(header), ArchiveKind::iwad);
    header.identification = {'P', 'W', 'A', 'D'};
    EXPECT_EQ(archive_kind_of(header), ArchiveKind::pwad);
}

}  // namespace
