// Texture text and PNAMES text: the decoders (entry bytes to text) and the
// readers and encoders (text back to entry bytes), with the ";@" comments
// and hex lines that make the road exact.
#include "common/texture_text.h"

#include <array>
#include <cstdio>

#include "common/ascii_case.h"
#include "common/failure.h"
#include "common/little_endian.h"

namespace wad {

namespace {

// Also the bound for reading a field: a name of exactly 8 characters fills it and has no NUL after
// it.
constexpr std::size_t kNameSize = 8;
// Counted in bytes, so a full line has 64 digits. The reader takes a line of any even length, so
// another value here leaves texts already written readable.
constexpr std::size_t kHexPerLine = 32;

// ---- Names ------------------------------------------------------------

// The field's characters up to its first NUL.
std::string field_text(const std::uint8_t* field) {
    std::size_t length = 0;
    while (length < kNameSize && field[length] != 0) ++length;
    // The length is given because a full field has no NUL to stop at.
    return std::string(reinterpret_cast<const char*>(field), length);
}

// Blanks part the words of a line and ';' or '#' starts a comment, so a name holding one of them
// would not come back whole. The parameter is unsigned so that bytes from 128 up compare as large
// values, not as negative ones.
bool plain_character(unsigned char c) { return c > 32 && c < 127 && c != ';' && c != '#'; }

// True when the name reads back as the same field: 1 to 8 plain characters,
// not beginning with '*', and nothing but NULs after them.
bool plain_name(const std::uint8_t* field) {
    const std::string text = field_text(field);
    // An empty name would leave no word on its line, and "*" by itself would be read as the mark
    // of a patch line.
    if (text.empty() || text[0] == '*') return false;
    for (unsigned char c : text)
        if (!plain_character(c)) return false;
    // The text cannot carry bytes after the first NUL, and put_name() pads with NULs: a field of
    // "AB", NUL, "X" would come back as "AB" and six NULs.
    for (std::size_t k = text.size(); k < kNameSize; ++k)
        if (field[k] != 0) return false;
    return true;
}

// How a name is shown where it is not plain: its characters up to the NUL,
// any that are not plain as '?', and "?" for an empty one.
std::string shown_name(const std::uint8_t* field) {
    std::string text = field_text(field);
    for (char& c : text)
        if (!plain_character(static_cast<unsigned char>(c))) c = '?';
    // The '?' goes before a leading '*', not over it, and the cut to 8 characters keeps the result
    // within what TextReader::name() takes: "*ABCDEFG" is shown as "?*ABCDEF".
    if (text.empty() || text[0] == '*') text.insert(text.begin(), '?');
    return text.substr(0, kNameSize);
}

void put_name(std::vector<std::uint8_t>& out, const std::string& name) {
    // Zeroed first, so that a short name ends in the NULs plain_name() asks for. Characters past
    // the eighth are dropped, so the length has to be checked before, as TextReader::name() does.
    std::array<std::uint8_t, kNameSize> field{};
    for (std::size_t k = 0; k < name.size() && k < kNameSize; ++k) field[k] = static_cast<std::uint8_t>(name[k]);
    out.insert(out.end(), field.begin(), field.end());
}

// Writes the low 16 bits, lowest byte first, so signed and unsigned values share one path: -1 and
// 65535 both give FF FF. A larger value is cut without notice; the callers keep the range.
void put16(std::vector<std::uint8_t>& out, std::int64_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}
// The low half goes first, as in put16(): 0x00010002 gives 02 00 01 00.
void put32(std::vector<std::uint8_t>& out, std::int64_t value) {
    put16(out, value & 0xFFFF);
    put16(out, (value >> 16) & 0xFFFF);
}

// ---- Hex lines ----------------------------------------------------------

constexpr std::string_view kHexMark = "HEX";

// `why` and `what` complete the sentence of the opening line. That line must begin with kHexMark
// and a blank after ";@", because opens_hex() looks for them; the words that follow are for people
// and are not read back.
std::string hex_block(const std::vector<std::uint8_t>& bytes, const std::string& why, const char* what) {
    std::string text = ";@ HEX the entry's bytes, as " + why + ": rawgen writes them while the " + what +
                       " above are unchanged\r\n";
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Each line carries its own ";@", as the parsers look for the mark line by line. An entry of
    // 40 bytes gives a line of 64 digits and one of 16.
    for (std::size_t at = 0; at < bytes.size(); at += kHexPerLine) {
        text += ";@ ";
        for (std::size_t k = at; k < bytes.size() && k < at + kHexPerLine; ++k) {
            text.push_back(kDigits[bytes[k] >> 4]);
            text.push_back(kDigits[bytes[k] & 15]);
        }
        text += "\r\n";
    }
    return text;
}

// Gives -1 for a character that is no digit, which hex_bytes() tests before it joins two digits.
// Lower case is read too, though hex_block() writes upper case.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// ---- Lines of a text ----------------------------------------------------

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// The result is a view of the same characters, valid as long as the text behind it. A line of
// nothing but blanks becomes empty.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The words are views into `text`. A run of blanks counts as one separator and blanks at the ends
// add no empty word, so a blank line gives an empty list, which the parsers pass over.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && blank(text[at])) ++at;
        const std::size_t start = at;
        while (at < text.size() && !blank(text[at])) ++at;
        // After trailing blanks `at` has not moved past `start`, and there is no word to add.
        if (at > start) out.push_back(text.substr(start, at - start));
    }
    return out;
}

// Walks the lines of a text (a UTF-8 byte-order mark passed over, LF or CR LF
// ends), numbering them from 1.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {
        // Left in place, the mark would stick to the first word of the text and become part of a
        // name or hide a ";@".
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
    }
    bool next(std::string_view& line) {
        // A final line end adds no empty line: after "A\n" at_ is 2 and the next call gives false.
        // A last line without an LF is still given.
        if (at_ >= text_.size()) return false;
        const std::size_t end = text_.find('\n', at_);
        const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
        // The CR of a CR LF end stays in the line; blank() counts it as a blank, so trimmed() and
        // words() drop it.
        line = text_.substr(at_, stop - at_);
        at_ = stop + 1;
        ++number_;
        return true;
    }
    // The line that next() gave last, 0 before the first call.
    long number() const { return number_; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    long number_ = 0;
};

// One line split into its body and its ";@" keys (nothing when the comment
// is an ordinary one or there is none).
struct SplitLine {
    std::string_view body;
    std::optional<std::string_view> keys;
};
SplitLine split_comment(std::string_view line) {
    // Whichever of the two characters comes first decides: in "A 64 64 # x ;@ masked=1" the
    // comment starts at the '#', so it is an ordinary one and its keys are not read.
    const std::size_t cut = line.find_first_of(";#");
    if (cut == std::string_view::npos) return {line, std::nullopt};
    SplitLine split{line.substr(0, cut), std::nullopt};
    if (line.substr(cut, 2) == ";@") split.keys = line.substr(cut + 2);
    return split;
}

// Turns the words of a line into checked values for both parsers. A word it cannot take ends the
// parse with a Failure that names the file and the line being read.
class TextReader {
public:
    TextReader(const std::string& file, const Lines& lines) : file_(file), lines_(lines) {}

    // It does not return, so code after a failed check may rely on what was checked, as
    // parse_textures() does when it takes textures.back() after refusing a patch line that comes
    // too early.
    [[noreturn]] void fail(const std::string& what) const {
        throw Failure(format_text("%s, line %ld: %s", file_.c_str(), lines_.number(), what.c_str()));
    }

    // Reads a decimal number with an optional sign; `low` and `high` are both allowed values, and
    // `bits` only words the message.
    std::int64_t number(std::string_view token, std::int64_t low, std::int64_t high, const char* bits) const {
        std::size_t at = 0;
        const bool negative = !token.empty() && token[0] == '-';
        if (!token.empty() && (token[0] == '-' || token[0] == '+')) at = 1;
        // Catches an empty word and a sign with no digits after it.
        if (at == token.size()) fail("expected a number, found " + std::string(token) + ".");
        std::int64_t value = 0;
        for (; at < token.size(); ++at) {
            if (token[at] < '0' || token[at] > '9') fail("expected a number, found " + std::string(token) + ".");
            value = value * 10 + (token[at] - '0');
            // Stops a long run of digits before `value` can overflow. 2^40 lies outside the ranges
            // passed in this code, so the test below refuses the word.
            if (value > (std::int64_t{1} << 40)) break;
        }
        if (negative) value = -value;
        if (value < low || value > high) fail(std::string(token) + " is out of " + bits + ".");
        return value;
    }
    // Takes both the signed and the unsigned reading of a 16-bit field: -1 and 65535 are accepted
    // alike and encode to the same two bytes.
    std::int64_t number16(std::string_view token) const { return number(token, -32768, 65535, "16 bits"); }
    // The same for 32 bits. The decoder reads masked and columns as unsigned, so values up to
    // 4294967295 have to be accepted when the text comes back.
    std::int64_t number32(std::string_view token) const {
        return number(token, -2147483648LL, 4294967295LL, "32 bits");
    }

    std::string name(std::string_view token) const {
        // Refused here, because put_name() would cut the name and two long names could become one.
        if (token.size() > kNameSize) fail("the name " + std::string(token) + " is over 8 characters.");
        return std::string(token);
    }

    // Each "key=value" of a ";@" comment, given to `take(key, value)`.
    template <class Take>
    void each_key(std::string_view keys, Take&& take) const {
        for (std::string_view word : words(keys)) {
            const std::size_t equals = word.find('=');
            // The split is at the first '=', so "a=b=c" has the key "a" and the value "b=c". An
            // empty key or value is refused, so `take` is given neither.
            if (equals == std::string_view::npos || equals == 0 || equals + 1 == word.size())
                fail("expected key=value after ;@, found " + std::string(word) + ".");
            // `take` returns false for a key it does not know; a bad value it reports itself
            // through the reader.
            if (!take(word.substr(0, equals), word.substr(equals + 1)))
                fail("unknown key " + std::string(word.substr(0, equals)) + ".");
        }
    }

    // A hex line's bytes, appended.
    void hex_bytes(std::string_view text, std::vector<std::uint8_t>& bytes) const {
        // Drops the blank after ";@" and the CR at the end. A blank between digits is not skipped
        // but refused below, and an empty line adds no bytes.
        text = trimmed(text);
        if (text.size() % 2 != 0) fail("a hex line of an odd number of digits.");
        for (std::size_t k = 0; k < text.size(); k += 2) {
            const int high = hex_digit(text[k]);
            const int low = hex_digit(text[k + 1]);
            if (high < 0 || low < 0) fail("expected hex digits after ;@.");
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        }
    }

private:
    const std::string& file_;
    const Lines& lines_;
};

// True when the directive line opens the hex lines ("HEX", then anything).
bool opens_hex(std::string_view directive) {
    // The mark must be a whole word: "HEX" and "HEX the entry's bytes" open the hex lines,
    // "HEXED=1" does not. The length is compared before the character after the mark is looked at.
    directive = trimmed(directive);
    return directive.substr(0, kHexMark.size()) == kHexMark &&
           (directive.size() == kHexMark.size() || blank(directive[kHexMark.size()]));
}

// ---- TEXTUREn entries ---------------------------------------------------

struct PatchRecord {
    // `index` is the patch's place in PNAMES, counted from 0. stepdir and colormap keep their 0 in
    // the Strife layout, whose records have no room for them.
    std::int64_t x = 0, y = 0, index = 0, stepdir = 0, colormap = 0;
};
struct TextureRecord {
    // Points into the entry's bytes, so a record must not outlive the vector it was read from.
    const std::uint8_t* name = nullptr;
    std::int64_t masked = 0, width = 0, height = 0, columns = 0;
    std::vector<PatchRecord> patches;
};

// The Doom header has 4 bytes more, for `columns`, and its patch records 4 more, for stepdir and
// colormap. In both layouts the patch count is the last two bytes of the header.
std::size_t header_size(TextureLayout layout) { return layout == TextureLayout::doom ? 22 : 18; }
std::size_t patch_size(TextureLayout layout) { return layout == TextureLayout::doom ? 10 : 6; }

struct DecodedTextures {
    std::vector<TextureRecord> records;
    std::string not_reproduced;  // why the lines would not give the bytes back; empty when they would
};

// The records the offset table points at, read in this layout; nothing when
// one of them does not lie inside the entry.
std::optional<DecodedTextures> read_textures(const std::vector<std::uint8_t>& bytes, TextureLayout layout) {
    if (bytes.size() < 4) return std::nullopt;
    const std::int64_t count = le::s32(bytes.data());
    // Worked out in 64 bits, so a huge count cannot wrap round: 2147483647 textures would need
    // 8589934592 bytes for the table and are refused.
    if (count < 0 || 4 + 4 * count > static_cast<std::int64_t>(bytes.size())) return std::nullopt;
    DecodedTextures decoded;
    // Where the next record must begin if the entry is packed as encode_textures() packs it. With
    // two Doom textures of one patch each it starts at 12, and after the first record it is 12 +
    // 22 + 10 = 44.
    std::int64_t expected = 4 + 4 * count;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t at = le::s32(bytes.data() + 4 + 4 * i);
        // The whole header has to lie inside the entry before a field of it is read; the patch
        // records are checked by `end` once their count is known.
        if (at < 0 || at + static_cast<std::int64_t>(header_size(layout)) > static_cast<std::int64_t>(bytes.size()))
            return std::nullopt;
        const std::uint8_t* r = bytes.data() + at;
        TextureRecord record;
        record.name = r;
        record.masked = le::u32(r + 8);
        record.width = le::u16(r + 12);
        record.height = le::u16(r + 14);
        std::size_t patches_at = 18;
        if (layout == TextureLayout::doom) {
            record.columns = le::u32(r + 16);
            patches_at = 22;
        }
        const std::int64_t patch_count = le::u16(r + patches_at - 2);
        const std::int64_t end = at + static_cast<std::int64_t>(patches_at) +
                                 patch_count * static_cast<std::int64_t>(patch_size(layout));
        if (end > static_cast<std::int64_t>(bytes.size())) return std::nullopt;
        for (std::int64_t p = 0; p < patch_count; ++p) {
            const std::uint8_t* q = r + patches_at + p * patch_size(layout);
            PatchRecord patch;
            patch.x = le::s16(q);
            patch.y = le::s16(q + 2);
            patch.index = le::u16(q + 4);
            if (layout == TextureLayout::doom) {
                patch.stepdir = le::s16(q + 6);
                patch.colormap = le::s16(q + 8);
            }
            record.patches.push_back(patch);
        }
        // Keeps the first reason found, which hex_block() then shows. The offsets matter because
        // the lines carry none: the encoder puts the records one after another behind the table. A
        // texture without patches counts because the parser refuses one.
        if (decoded.not_reproduced.empty()) {
            if (at < expected)
                decoded.not_reproduced = format_text("texture %lld shares or overlaps the bytes of another",
                                                     static_cast<long long>(i + 1));
            else if (at > expected)
                decoded.not_reproduced = format_text("texture %lld lies after a gap", static_cast<long long>(i + 1));
            else if (!plain_name(r))
                decoded.not_reproduced =
                    format_text("texture %lld's name is no plain text (or has bytes after its NUL)",
                                static_cast<long long>(i + 1));
            else if (patch_count == 0)
                decoded.not_reproduced = format_text("texture %lld has no patches", static_cast<long long>(i + 1));
        }
        // The larger of the two, so that a record lying within earlier bytes does not move the
        // mark back.
        expected = std::max(expected, end);
        decoded.records.push_back(std::move(record));
    }
    if (decoded.not_reproduced.empty() && expected != static_cast<std::int64_t>(bytes.size()))
        decoded.not_reproduced = "bytes follow the last texture";
    return decoded;
}

// The layout whose reading reproduces the entry, else the first that reads.
std::optional<std::pair<TextureLayout, DecodedTextures>> decode_textures(const std::vector<std::uint8_t>& bytes) {
    // A wrong layout can still read without leaving the entry. A Strife entry of one texture and
    // one patch has 8 + 18 + 6 = 32 bytes; read as Doom, the patch's y is taken for the patch
    // count. With y = 0 that record ends at 30 and has no patches, so the reading is not exact and
    // Strife is tried.
    auto doom = read_textures(bytes, TextureLayout::doom);
    if (doom && doom->not_reproduced.empty()) return std::pair{TextureLayout::doom, std::move(*doom)};
    auto strife = read_textures(bytes, TextureLayout::strife);
    if (strife && strife->not_reproduced.empty()) return std::pair{TextureLayout::strife, std::move(*strife)};
    // Neither reading gives the bytes back, so the text will carry hex lines whichever is taken.
    if (doom) return std::pair{TextureLayout::doom, std::move(*doom)};
    if (strife) return std::pair{TextureLayout::strife, std::move(*strife)};
    return std::nullopt;
}

void append_keys(std::string& line, const std::vector<std::string>& keys) {
    if (keys.empty()) return;
    line += " ;@";
    for (const auto& key : keys) line += " " + key;
}

std::string keyed(const char* key, std::int64_t value) {
    return format_text("%s=%lld", key, static_cast<long long>(value));
}

// The text of an entry that decode_textures read as `decoded`.
std::string textures_text(const std::vector<std::uint8_t>& bytes,
                          const std::pair<TextureLayout, DecodedTextures>& decoded,
                          const std::optional<std::vector<std::string>>& names) {
    const TextureLayout layout = decoded.first;
    const DecodedTextures& textures = decoded.second;
    // The second line starts with "; " before its ";@", which makes it an ordinary comment.
    // Starting with ";@" it would be read as a directive, and its words as keys.
    std::string text = "; Texture text: NAME WIDTH HEIGHT, then * PATCH X Y for each of its patches;\r\n"
                       "; ;@ key=value comments keep the fields DeuTex does not read.\r\n";
    // The layout key has to stand on a line of its own, as parse_textures() does not take it after
    // a texture. Doom is what the parser starts from, so it needs no key.
    if (layout == TextureLayout::strife)
        text += "; Strife 1.1 layout: no column directory, 6-byte patch records.\r\n;@ layout=strife\r\n";
    if (!names) text += "; The archive has no PNAMES: patches are given by index (patch=N).\r\n";
    for (const auto& record : textures.records) {
        // A texture without patches is left to the hex lines.
        if (record.patches.empty()) continue;
        std::string line = format_text("%-8s %5lld %5lld", shown_name(record.name).c_str(),
                                       static_cast<long long>(record.width), static_cast<long long>(record.height));
        std::vector<std::string> keys;
        // Fields that are 0 are left out here and for the patches below, because the parser starts
        // them from 0.
        if (record.masked != 0) keys.push_back(keyed("masked", record.masked));
        if (record.columns != 0) keys.push_back(keyed("columns", record.columns));
        append_keys(line, keys);
        text += line + "\r\n";
        for (const auto& patch : record.patches) {
            // The patch's name where it reads back as this index; else "?"
            // or the name, and the index.
            std::string name = "?";
            // Stays true where there is no PNAMES, the index is past its end, or the name is not
            // plain. The line then has "?" and patch=N, and the encoder uses N without looking the
            // name up.
            bool by_index = true;
            if (names && static_cast<std::size_t>(patch.index) < names->size()) {
                const std::string& candidate = (*names)[static_cast<std::size_t>(patch.index)];
                // The name is put back into a padded field so that plain_name() can judge it.
                // Bytes that followed its NUL in PNAMES are gone by now and do not count against
                // it.
                std::array<std::uint8_t, kNameSize> field{};
                for (std::size_t k = 0; k < candidate.size() && k < kNameSize; ++k)
                    field[k] = static_cast<std::uint8_t>(candidate[k]);
                if (plain_name(field.data())) {
                    name = candidate;
                    // Asks the same lookup the encoder will use. With "WALL" at places 0 and 1, a
                    // patch of index 1 would come back as 0, so it gets patch=1 beside its name.
                    by_index = patch_index(*names, candidate) != static_cast<std::size_t>(patch.index);
                }
            }
            std::string patch_line = format_text("*   %-8s %5lld %5lld", name.c_str(), static_cast<long long>(patch.x),
                                                 static_cast<long long>(patch.y));
            keys.clear();
            if (by_index) keys.push_back(keyed("patch", patch.index));
            if (patch.stepdir != 0) keys.push_back(keyed("stepdir", patch.stepdir));
            if (patch.colormap != 0) keys.push_back(keyed("colormap", patch.colormap));
            append_keys(patch_line, keys);
            text += patch_line + "\r\n";
        }
    }
    // The hex lines come last, since from their mark on the parser takes every line starting with
    // ";@" for digits.
    if (!textures.not_reproduced.empty()) text += hex_block(bytes, textures.not_reproduced, "textures");
    return text;
}

// ---- Texture text read back ---------------------------------------------

struct TextPatch {
    std::string name;
    std::int64_t x = 0, y = 0, stepdir = 0, colormap = 0;
    // Set by patch=N, and then used in place of the name, which need not be in PNAMES.
    std::optional<std::int64_t> index;
};
struct TextTexture {
    std::string name;
    std::int64_t width = 0, height = 0, masked = 0, columns = 0;
    std::vector<TextPatch> patches;
    // Kept for messages given after the parse has moved on to later lines.
    long line = 0;
};
struct ParsedTextures {
    TextureLayout layout = TextureLayout::doom;
    std::vector<TextTexture> textures;
    // Present from the HEX mark on, even while still empty; its presence is what turns later ";@"
    // lines from keys into digits.
    std::optional<std::vector<std::uint8_t>> hex;
};

ParsedTextures parse_textures(std::string_view text, const std::string& file) {
    ParsedTextures parsed;
    Lines lines(text);
    const TextReader reader(file, lines);
    // Reported at the texture's own line.
    const auto check_patches = [&] {
        if (!parsed.textures.empty() && parsed.textures.back().patches.empty())
            throw Failure(format_text("%s, line %ld: texture %s has no patches.", file.c_str(),
                                      parsed.textures.back().line, parsed.textures.back().name.c_str()));
    };
    std::string_view line;
    while (lines.next(line)) {
        const std::string_view stripped = trimmed(line);
        // Looked for before the line is split: such a line has an empty body, and further down it
        // would be passed over as blank.
        if (stripped.substr(0, 2) == ";@") {
            const std::string_view directive = stripped.substr(2);
            if (parsed.hex) {
                reader.hex_bytes(directive, *parsed.hex);
            } else if (opens_hex(directive)) {
                parsed.hex.emplace();
            } else {
                reader.each_key(directive, [&](std::string_view key, std::string_view value) {
                    if (key != "layout") return false;
                    if (value == "strife") parsed.layout = TextureLayout::strife;
                    else if (value == "doom") parsed.layout = TextureLayout::doom;
                    else reader.fail("layout is doom or strife, not " + std::string(value) + ".");
                    return true;
                });
            }
            continue;
        }
        const SplitLine split = split_comment(line);
        const auto tokens = words(split.body);
        if (tokens.empty()) continue;
        if (tokens[0] == "*") {
            if (parsed.textures.empty()) reader.fail("a patch line before any texture.");
            if (tokens.size() != 4) reader.fail("expected * PATCH X Y.");
            TextPatch patch;
            patch.name = reader.name(tokens[1]);
            patch.x = reader.number16(tokens[2]);
            patch.y = reader.number16(tokens[3]);
            if (split.keys)
                reader.each_key(*split.keys, [&](std::string_view key, std::string_view value) {
                    // Not number16(), because a negative value is no place in PNAMES.
                    if (key == "patch") patch.index = reader.number(value, 0, 65535, "16 bits");
                    else if (key == "stepdir") patch.stepdir = reader.number16(value);
                    else if (key == "colormap") patch.colormap = reader.number16(value);
                    else return false;
                    return true;
                });
            parsed.textures.back().patches.push_back(std::move(patch));
            continue;
        }
        if (tokens.size() != 3) reader.fail("expected NAME WIDTH HEIGHT.");
        // Checks the texture before this one, whose patch lines have now ended. The call after the
        // loop does the same for the last.
        check_patches();
        TextTexture texture;
        texture.line = lines.number();
        texture.name = reader.name(tokens[0]);
        texture.width = reader.number16(tokens[1]);
        texture.height = reader.number16(tokens[2]);
        if (split.keys)
            reader.each_key(*split.keys, [&](std::string_view key, std::string_view value) {
                if (key == "masked") texture.masked = reader.number32(value);
                else if (key == "columns") texture.columns = reader.number32(value);
                else return false;
                return true;
            });
        parsed.textures.push_back(std::move(texture));
    }
    check_patches();
    return parsed;
}

// Patches are looked up in `pnames`, which grows by each name it lacks; `appended` gets the same
// names, so that the caller can tell what was added.
std::vector<std::uint8_t> encode_textures(const ParsedTextures& parsed, const std::string& file,
                                          std::vector<std::string>& pnames, std::vector<std::string>& appended) {
    const TextureLayout layout = parsed.layout;
    // The records gather apart from the table, so that each offset is known when it is written:
    // the table's end plus the bytes gathered so far, such as 12 and then 44 for two Doom textures
    // of one patch each.
    std::vector<std::uint8_t> records;
    std::vector<std::uint8_t> out;
    put32(out, static_cast<std::int64_t>(parsed.textures.size()));
    std::int64_t at = 4 + 4 * static_cast<std::int64_t>(parsed.textures.size());
    for (const auto& texture : parsed.textures) {
        put32(out, at + static_cast<std::int64_t>(records.size()));
        put_name(records, texture.name);
        put32(records, texture.masked);
        put16(records, texture.width);
        put16(records, texture.height);
        // A value the Strife layout has no place for is refused instead of being lost, here and
        // for the patches below. 0 passes, as it is what the parser sets where no key is given.
        if (layout == TextureLayout::doom) put32(records, texture.columns);
        else if (texture.columns != 0)
            throw Failure(format_text("%s, line %ld: the Strife layout has no column directory.", file.c_str(),
                                      texture.line));
        if (texture.patches.size() > 65535)
            throw Failure(format_text("%s, line %ld: texture %s has more than 65535 patches.", file.c_str(),
                                      texture.line, texture.name.c_str()));
        put16(records, static_cast<std::int64_t>(texture.patches.size()));
        for (const auto& patch : texture.patches) {
            std::int64_t index = 0;
            if (patch.index) {
                index = *patch.index;
            } else if (const auto found = patch_index(pnames, patch.name)) {
                index = static_cast<std::int64_t>(*found);
            } else {
                // The new name takes the next place: 350 after a list of 350 names, which end at
                // 349. It is added at once, so a later patch of that name finds it and does not
                // add it twice.
                index = static_cast<std::int64_t>(pnames.size());
                // Place 65535 is the last that fits the 16-bit index, so a list of 65536 names is
                // the largest this can make.
                if (index > 65535)
                    throw Failure(format_text("%s: PNAMES would hold more than 65536 names.", file.c_str()));
                pnames.push_back(patch.name);
                appended.push_back(patch.name);
            }
            put16(records, patch.x);
            put16(records, patch.y);
            put16(records, index);
            if (layout == TextureLayout::doom) {
                put16(records, patch.stepdir);
                put16(records, patch.colormap);
            } else if (patch.stepdir != 0 || patch.colormap != 0) {
                throw Failure(format_text("%s, line %ld: the Strife layout has no stepdir or colormap.",
                                          file.c_str(), texture.line));
            }
        }
    }
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

// ---- PNAMES --------------------------------------------------------------

struct ParsedNames {
    std::vector<std::string> names;
    std::optional<std::vector<std::uint8_t>> hex;
};

// The order of the names matters, as a name's place is the index textures use. The text has no
// keys of its own, so before the HEX mark any other line starting with ";@" is refused.
ParsedNames parse_names(std::string_view text, const std::string& file) {
    ParsedNames parsed;
    Lines lines(text);
    const TextReader reader(file, lines);
    std::string_view line;
    while (lines.next(line)) {
        const std::string_view stripped = trimmed(line);
        if (stripped.substr(0, 2) == ";@") {
            const std::string_view directive = stripped.substr(2);
            if (parsed.hex) reader.hex_bytes(directive, *parsed.hex);
            else if (opens_hex(directive)) parsed.hex.emplace();
            else reader.fail("unknown ;@ line in a PNAMES text.");
            continue;
        }
        // Just the body is used, so a comment after a name is dropped unread, even one that starts
        // with ";@".
        const auto tokens = words(split_comment(line).body);
        if (tokens.empty()) continue;
        if (tokens.size() != 1) reader.fail("expected one patch name.");
        parsed.names.push_back(reader.name(tokens[0]));
    }
    return parsed;
}

}  // namespace

std::optional<std::vector<std::string>> pnames_names(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 4) return std::nullopt;
    const std::int64_t count = le::s32(bytes.data());
    // Bytes after the last name are accepted here; it is pnames_to_text() that notices them and
    // adds the hex lines.
    if (count < 0 || 4 + 8 * count > static_cast<std::int64_t>(bytes.size())) return std::nullopt;
    std::vector<std::string> names;
    // Reserved after the size check, so the count is bounded by the entry's own length and a false
    // one cannot ask for a huge block.
    names.reserve(static_cast<std::size_t>(count));
    for (std::int64_t k = 0; k < count; ++k) names.push_back(field_text(bytes.data() + 4 + 8 * k));
    return names;
}

std::optional<std::string> pnames_to_text(const std::vector<std::uint8_t>& bytes) {
    const auto names = pnames_names(bytes);
    if (!names) return std::nullopt;
    std::string text;
    std::string why;
    for (std::size_t k = 0; k < names->size(); ++k) {
        const std::uint8_t* field = bytes.data() + 4 + 8 * k;
        text += shown_name(field) + "\r\n";
        // Keeps the first reason and counts names from 1, but still lists the remaining names:
        // pnames_from_text() compares the full list to see whether the text was changed.
        if (why.empty() && !plain_name(field))
            why = format_text("name %zu is no plain text (or has bytes after its NUL)", k + 1);
    }
    if (why.empty() && bytes.size() != 4 + 8 * names->size()) why = "bytes follow the last name";
    if (!why.empty()) text += hex_block(bytes, why, "names");
    return text;
}

std::vector<std::uint8_t> encode_pnames(const std::vector<std::string>& names) {
    std::vector<std::uint8_t> out;
    put32(out, static_cast<std::int64_t>(names.size()));
    for (const auto& name : names) put_name(out, name);
    return out;
}

// Chooses between the two things a text may hold. While the name lines still say what the hex
// lines decode to, the hex bytes are the result; once a name is changed, added, removed or moved,
// the hex lines are set aside and the names are encoded.
PnamesBuild pnames_from_text(std::string_view text, const std::string& file) {
    ParsedNames parsed = parse_names(text, file);
    if (parsed.hex) {
        const auto shown = pnames_to_text(*parsed.hex);
        if (!shown) throw Failure(format_text("%s: the hex lines are no PNAMES entry.", file.c_str()));
        // The names as the hex lines show them: unchanged, the bytes are the entry.
        if (parse_names(*shown, file).names == parsed.names) {
            // Taken from the bytes and not from the lines, where a character that is not plain
            // stands as '?'.
            auto names = pnames_names(*parsed.hex);
            return PnamesBuild{std::move(*names), std::move(*parsed.hex)};
        }
    }
    // Encoded before the return below moves the names away.
    auto bytes = encode_pnames(parsed.names);
    return PnamesBuild{std::move(parsed.names), std::move(bytes)};
}

// Finds the first exact match, and failing that the first that differs in case alone: in "wall",
// "WALL" the name "WALL" is at 1, not 0. The decoder and the encoder both depend on this order; a
// change to it changes which patches need patch=N.
std::optional<std::size_t> patch_index(const std::vector<std::string>& names, std::string_view name) {
    for (std::size_t k = 0; k < names.size(); ++k)
        if (names[k] == name) return k;
    for (std::size_t k = 0; k < names.size(); ++k)
        if (equal_ignoring_ascii_case(names[k], name)) return k;
    return std::nullopt;
}

std::optional<std::string> texture_to_text(const std::vector<std::uint8_t>& bytes,
                                           const std::optional<std::vector<std::uint8_t>>& pnames) {
    const auto decoded = decode_textures(bytes);
    if (!decoded) return std::nullopt;
    // Stays empty when the archive has no PNAMES or one that cannot be read; the text then gives
    // its patches by index.
    std::optional<std::vector<std::string>> names;
    if (pnames) names = pnames_names(*pnames);
    return textures_text(bytes, *decoded, names);
}

TextureBuild texture_from_text(std::string_view text, const std::string& file, std::vector<std::string>& pnames) {
    ParsedTextures parsed = parse_textures(text, file);
    if (parsed.hex) {
        const auto decoded = decode_textures(*parsed.hex);
        if (!decoded) throw Failure(format_text("%s: the hex lines are no texture entry.", file.c_str()));
        // The textures as the hex lines show them with these names: when the
        // lines say the same, the bytes are the entry.
        const ParsedTextures shown = parse_textures(textures_text(*parsed.hex, *decoded, pnames), file);
        // Copies, so that the trial encoding below does not add names to the caller's list.
        std::vector<std::string> names = pnames, unused;
        // Compares what the lines encode to, so a change of spacing or of an ordinary comment
        // still counts as unchanged. A patch missing from PNAMES fills `unused`; the list then has
        // to grow, and the lines are encoded afresh below.
        if (encode_textures(shown, file, names, unused) == encode_textures(parsed, file, names, unused) &&
            unused.empty())
            return TextureBuild{std::move(*parsed.hex), {}};
    }
    TextureBuild build;
    // This time the caller's own list grows, so that textures read after this one find the names
    // added here.
    build.bytes = encode_textures(parsed, file, pnames, build.appended);
    return build;
}

}  // namespace wad
