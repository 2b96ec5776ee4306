// Texture text and PNAMES text: entries of both layouts, with every field
// DeuTex drops, duplicates, repeated and unused names, and the shapes that
// only hex lines carry, through text and back byte for byte; DeuTex's own
// text read as it is; edits to a text in hex form taken; errors by file and
// line.
#include <gtest/gtest.h>

#include "common/failure.h"
#include "common/texture_text.h"

using namespace wad;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first. Negative values come out as two's complement, so -8 becomes F8 FF,
// and anything above 16 bits is dropped by the masks.
void put16(Bytes& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}
// Takes a long long so that a full 32-bit value fits on every platform. The low half goes first:
// 0x12345678 is written as 78 56 34 12.
void put32(Bytes& out, long long value) {
    put16(out, static_cast<int>(value & 0xFFFF));
    put16(out, static_cast<int>((value >> 16) & 0xFFFF));
}
// Pads with NULs to eight bytes, or cuts a longer name. The string's own length counts, not its
// first NUL, so a field built as "AB\0Z" keeps the Z after the NUL.
void put_name(Bytes& out, const std::string& field) {
    std::string eight = field;
    eight.resize(8, '\0');
    out.insert(out.end(), eight.begin(), eight.end());
}

// The last two fields default to 0, so a fixture spells them out only where the text must carry
// them as stepdir= or colormap=.
struct Patch {
    int x, y, index, stepdir = 0, colormap = 0;
};
// The order of the members matters to the brace initialisers: a number after the patch list is
// masked, and a second one is columns.
struct Texture {
    std::string name;  // the 8-byte field (bytes after a NUL kept)
    int width, height;
    std::vector<Patch> patches;
    long long masked = 0, columns = 0;
};

// A record takes 22 bytes plus 10 for each patch, or 18 plus 6 in the Strife layout, which leaves
// out the column directory, stepdir and colormap. STARTAN with two patches is thus 42 bytes long.
Bytes record(const Texture& t, bool strife) {
    Bytes r;
    put_name(r, t.name);
    put32(r, t.masked);
    put16(r, t.width);
    put16(r, t.height);
    if (!strife) put32(r, t.columns);
    put16(r, static_cast<int>(t.patches.size()));
    for (const Patch& p : t.patches) {
        put16(r, p.x);
        put16(r, p.y);
        put16(r, p.index);
        if (!strife) {
            put16(r, p.stepdir);
            put16(r, p.colormap);
        }
    }
    return r;
}

// The entry laid out as an editor writes it: the offset table, then the
// records in its order.
Bytes texture_entry(const std::vector<Texture>& textures, bool strife = false) {
    Bytes out;
    put32(out, static_cast<long long>(textures.size()));
    Bytes records;
    for (const Texture& t : textures) {
        // Offsets count from the start of the entry, past the count and the table. It must be
        // taken before this record is appended, while records.size() is still the record's start:
        // with two textures the first lies at 12, and after a 42-byte record the second lies at
        // 54.
        put32(out, static_cast<long long>(4 + 4 * textures.size() + records.size()));
        const Bytes r = record(t, strife);
        records.insert(records.end(), r.begin(), r.end());
    }
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

// A 32-bit count, then eight bytes for each name. A patch's index is a position in this list, so
// repeated names must stay where they are.
Bytes pnames_entry(const std::vector<std::string>& fields) {
    Bytes out;
    put32(out, static_cast<long long>(fields.size()));
    for (const auto& field : fields) put_name(out, field);
    return out;
}

// The names PNAMES text gives; then the entry the texture text gives with them.
Bytes texture_back(const std::string& text, const std::string& pnames_text,
                   std::vector<std::string>* appended = nullptr) {
    std::vector<std::string> names = pnames_from_text(pnames_text, "PNAMES.TXT").names;
    // No layout is passed in, so a Strife entry can come back only through what its text says.
    TextureBuild build = texture_from_text(text, "TEXTURE1.TXT", names);
    if (appended) *appended = build.appended;
    return build.bytes;
}

// Repeated (WALL at 0 and 3), unused (SPARE), lower-case and missing names.
const std::vector<std::string> kNames = {"WALL", "DOOR", "SPARE", "WALL", "w94_1"};

// With kNames, index 4 is w94_1 and index 7 lies past the five names. The colormap 65535 - 65536
// is -1, stored as FF FF.
const std::vector<Texture> kTextures = {
    {"STARTAN", 64, 128, {{0, 0, 0}, {32, -8, 1, 1, 2}}},
    {"STARTAN", 64, 128, {{0, 0, 0}}},  // a duplicate, kept in place
    {"GLASS", 128, 64, {{-4, 4, 3}}, 1},         // masked; patch by index: WALL reads back as 0
    {"OLDDIR", 16, 16, {{0, 0, 4}, {1, 1, 7}}, 0, 0x12345678},  // column directory; index past PNAMES
    {"lower", 8, 8, {{0, 0, 4, -1, 65535 - 65536}}},
};

// Checks the exact text as well as the bytes, since an entry could come back whole from a text
// that is hard to read or edit.
TEST(TextureText, TheSyntheticEntryComesBackByteForByte) {
    const Bytes pnames = pnames_entry(kNames);
    const auto names_text = pnames_to_text(pnames);
    ASSERT_TRUE(names_text);
    EXPECT_EQ(*names_text, "WALL\r\nDOOR\r\nSPARE\r\nWALL\r\nw94_1\r\n");
    EXPECT_EQ(pnames_from_text(*names_text, "PNAMES.TXT").bytes, pnames);

    const Bytes entry = texture_entry(kTextures);
    const auto text = texture_to_text(entry, pnames);
    ASSERT_TRUE(text);
    // A name alone stands for its first place in PNAMES, so the second WALL needs patch=3, while
    // index 0 needs no key. The directory 0x12345678 shows in decimal as 305419896, and FF FF
    // reads as the signed -1.
    EXPECT_EQ(*text,
              "; Texture text: NAME WIDTH HEIGHT, then * PATCH X Y for each of its patches;\r\n"
              "; ;@ key=value comments keep the fields DeuTex does not read.\r\n"
              "STARTAN     64   128\r\n"
              "*   WALL         0     0\r\n"
              "*   DOOR        32    -8 ;@ stepdir=1 colormap=2\r\n"
              "STARTAN     64   128\r\n"
              "*   WALL         0     0\r\n"
              "GLASS      128    64 ;@ masked=1\r\n"
              "*   WALL        -4     4 ;@ patch=3\r\n"
              "OLDDIR      16    16 ;@ columns=305419896\r\n"
              "*   w94_1        0     0\r\n"
              "*   ?            1     1 ;@ patch=7\r\n"
              "lower        8     8\r\n"
              "*   w94_1        0     0 ;@ stepdir=-1 colormap=-1\r\n");
    std::vector<std::string> appended;
    EXPECT_EQ(texture_back(*text, *names_text, &appended), entry);
    // The ? with patch=7 is taken as an index, not as a new name to add to PNAMES.
    EXPECT_TRUE(appended.empty());
}

// The way back gets an empty PNAMES text, so the indices must survive without a single name to
// look up.
TEST(TextureText, WithoutPnamesEveryPatchIsGivenByIndex) {
    const Bytes entry = texture_entry({kTextures[0]});
    const auto text = texture_to_text(entry, std::nullopt);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("; The archive has no PNAMES: patches are given by index (patch=N).\r\n"), std::string::npos);
    EXPECT_NE(text->find("*   ?            0     0 ;@ patch=0\r\n"), std::string::npos) << *text;
    EXPECT_EQ(texture_back(*text, ""), entry);
}

// The second texture has masked set, to show that this field is kept in the shorter records too.
TEST(TextureText, TheStrifeLayoutIsRecognisedAndMarked) {
    const Bytes entry =
        texture_entry({{"CROSS", 64, 72, {{0, 0, 1}, {8, 8, 0}}}, {"BOX", 32, 32, {{0, 0, 0}}, 1}}, true);
    const auto text = texture_to_text(entry, pnames_entry({"A", "B"}));
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("; Strife 1.1 layout: no column directory, 6-byte patch records.\r\n;@ layout=strife\r\n"),
              std::string::npos)
        << *text;
    EXPECT_NE(text->find("BOX         32    32 ;@ masked=1\r\n"), std::string::npos) << *text;
    EXPECT_EQ(texture_back(*text, "A\nB\n"), entry);
}

// Shapes that re-encoding would not give: each goes as hex lines, with the
// reason, and comes back exactly while the lines are unchanged.
TEST(TextureText, WhatReencodingWouldNotGiveGoesAsHex) {
    Bytes shared = texture_entry({kTextures[0], kTextures[1]});
    // Bytes 4 to 7 hold the first offset and bytes 8 to 11 the second. The second record stays in
    // the entry, but no offset leads to it any more.
    for (int k = 0; k < 4; ++k) shared[8 + k] = shared[4 + k];  // both offsets at the first record
    Bytes gap = texture_entry({kTextures[0], kTextures[1]});
    // The records begin at byte 12, after the count and two offsets. Both offsets then grow by 2
    // to follow them, 12 to 14 and 54 to 56, which changes their low bytes only.
    gap.insert(gap.begin() + 12, {0xAA, 0xBB});
    gap[8] += 2;
    gap[4] += 2;
    Bytes tail = texture_entry({kTextures[0]});
    tail.push_back(0x55);
    // The reasons number textures from 1. A space inside a name would split it into two fields of
    // the line, and a texture without patches is an error when read as text, so neither can go as
    // plain lines.
    const struct {
        const char* why;
        Bytes entry;
    } cases[] = {
        {"texture 2 shares or overlaps the bytes of another", shared},
        {"texture 1 lies after a gap", gap},
        {"bytes follow the last texture", tail},
        {"texture 1's name is no plain text (or has bytes after its NUL)",
         texture_entry({{std::string("AB\0Z", 4), 8, 8, {{0, 0, 0}}}})},
        {"texture 1's name is no plain text (or has bytes after its NUL)",
         texture_entry({{"A B", 8, 8, {{0, 0, 0}}}})},
        {"texture 2 has no patches", texture_entry({kTextures[0], {"EMPTY", 8, 8, {}}})},
    };
    for (const auto& c : cases) {
        const auto text = texture_to_text(c.entry, pnames_entry(kNames));
        ASSERT_TRUE(text) << c.why;
        EXPECT_NE(text->find(std::string(";@ HEX the entry's bytes, as ") + c.why +
                             ": rawgen writes them while the textures above are unchanged\r\n"),
                  std::string::npos)
            << *text;
        EXPECT_EQ(texture_back(*text, *pnames_to_text(pnames_entry(kNames))), c.entry) << c.why;
    }

    // Four names, three of them awkward: one with a byte after its NUL, an empty one, and one
    // whose semicolon would begin a comment.
    const Bytes odd_names = pnames_entry({std::string("AB\0\1", 4), "", "OK", "X;Y"});
    Bytes names_tail = pnames_entry({"A"});
    names_tail.insert(names_tail.end(), {1, 2, 3});
    for (const Bytes& pnames : {odd_names, names_tail}) {
        const auto text = pnames_to_text(pnames);
        ASSERT_TRUE(text);
        EXPECT_NE(text->find(";@ HEX the entry's bytes, as "), std::string::npos) << *text;
        EXPECT_EQ(pnames_from_text(*text, "PNAMES.TXT").bytes, pnames);
    }
    // The readable lines show ? for an empty name and for the semicolon, and leave out what
    // follows the NUL. The four lines make up exactly 16 characters.
    EXPECT_EQ(pnames_to_text(odd_names)->substr(0, 16), "AB\r\n?\r\nOK\r\nX?Y\r\n");
}

// An edit to a text in hex form is taken: the lines are encoded instead.
TEST(TextureText, EditedLinesOfATextInHexFormAreTaken) {
    Bytes tail = texture_entry({kTextures[0]});
    tail.push_back(0x55);
    std::string text = *texture_to_text(tail, pnames_entry(kNames));
    // Both strings are 14 characters long, so only the width changes and the columns stay aligned.
    text.replace(text.find("STARTAN     64"), 14, "STARTAN     96");
    Texture wider = kTextures[0];
    wider.width = 96;
    // The expected entry has no 0x55 at its end: once the lines are encoded, the extra byte that
    // only the hex lines held is gone.
    EXPECT_EQ(texture_back(text, "WALL\nDOOR\nSPARE\nWALL\nw94_1\n"), texture_entry({wider}));

    // The empty name forces the hex form here and shows as ?, which the edit turns into a real
    // name.
    std::string names = *pnames_to_text(pnames_entry({"A", ""}));
    names.replace(names.find("?\r\n"), 3, "B\r\n");
    EXPECT_EQ(pnames_from_text(names, "PNAMES.TXT").bytes, pnames_entry({"A", "B"}));
}

// DeuTex's text as it writes it (tabs, its comments, sorted names): its
// patches by name, and names PNAMES lacks appended in order of first use.
TEST(TextureText, DeutexTextConvertsAsItIs) {
    const std::string text =
        ";Format of textures:\n;TextureName\tWidth\tHeight\n;*\tPatchName\tXoffset\tYoffset\n"
        "AASHITTY    \t\t64\t64\n*\tBODIES      \t0\t0\n"
        "BIGDOOR1 128 96 # a comment\n*\tW13_1\t0\t0\n*\tdoor2_1\t16\t0\n*\tNEWONE\t-3\t+5\n";
    std::vector<std::string> appended;
    // Comment and blank lines take no index, so BODIES is 2 and NEWONE, which is missing, is
    // appended as 3. The patch door2_1 finds DOOR2_1 at 1 whatever its case, and +5 reads as 5.
    const Bytes back = texture_back(text, "W13_1\nDOOR2_1\n; a comment line\n\nBODIES\n", &appended);
    EXPECT_EQ(appended, (std::vector<std::string>{"NEWONE"}));
    EXPECT_EQ(back, texture_entry({{"AASHITTY", 64, 64, {{0, 0, 2}}},
                                   {"BIGDOOR1", 128, 96, {{0, 0, 0}, {16, 0, 1}, {-3, 5, 3}}}}));
}

TEST(TextureText, ErrorsNameTheFileAndLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"; first\n* WALL 0 0\n", "TEXTURE1.TXT, line 2: a patch line before any texture."},
        {"A 64 65536\n* WALL 0 0\n", "TEXTURE1.TXT, line 1: 65536 is out of 16 bits."},
        {"A 64 64\n* WALL -32769 0\n", "TEXTURE1.TXT, line 2: -32769 is out of 16 bits."},
        {"A 64 64\n* LONGNAME9 0 0\n", "TEXTURE1.TXT, line 2: the name LONGNAME9 is over 8 characters."},
        {"TOOLONGAB 64 64\n", "TEXTURE1.TXT, line 1: the name TOOLONGAB is over 8 characters."},
        {"A 64 64\n\nB 8 8\n* WALL 0 0\n", "TEXTURE1.TXT, line 1: texture A has no patches."},
        {"A 64 64\n* WALL 0 0\nB 8 8\n; end\n", "TEXTURE1.TXT, line 3: texture B has no patches."},
        {"A 64\n", "TEXTURE1.TXT, line 1: expected NAME WIDTH HEIGHT."},
        {"A 64 64\n* WALL 0\n", "TEXTURE1.TXT, line 2: expected * PATCH X Y."},
        {"A 64 6x\n", "TEXTURE1.TXT, line 1: expected a number, found 6x."},
        {"A 64 64 ;@ shiny=1\n", "TEXTURE1.TXT, line 1: unknown key shiny."},
        {"A 64 64\n* WALL 0 0 ;@ patch\n", "TEXTURE1.TXT, line 2: expected key=value after ;@, found patch."},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so that no case depends on names left by the one before.
        std::vector<std::string> names = {"WALL"};
        try {
            texture_from_text(c.text, "TEXTURE1.TXT", names);
            // Reached only when nothing was thrown; the text is printed to tell which case it was.
            ADD_FAILURE() << c.text;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.message(), c.message);
        }
    }
    try {
        pnames_from_text("A\nNINECHARS\n", "PNAMES.TXT");
        ADD_FAILURE();
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.message(), "PNAMES.TXT, line 2: the name NINECHARS is over 8 characters.");
    }
}

// Two bytes cannot hold the count, and two names would need 20 bytes where 5 are given. A count of
// zero is a valid entry with no textures, so it does give a text.
TEST(TextureText, BytesOfNeitherFormatAreNoText) {
    EXPECT_FALSE(texture_to_text({1, 2}, std::nullopt));
    EXPECT_FALSE(texture_to_text({1, 0, 0, 0, 200, 0, 0, 0}, std::nullopt));  // its record lies outside
    EXPECT_FALSE(pnames_to_text({2, 0, 0, 0, 'A'}));
    EXPECT_TRUE(texture_to_text({0, 0, 0, 0}, std::nullopt));
}

}  // namespace
