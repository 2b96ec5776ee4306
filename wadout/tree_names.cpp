// Safe, unique base names for the files of a whole archive's tree.
#include "wadout/tree_names.h"

#include "common/ascii_case.h"

namespace wad::wadout {

namespace {

// Letters, digits and the punctuation that every file system and shell
// takes as it is; anything else (also '~' and '.') becomes '!'.
bool safe_file_name_byte(std::uint8_t byte) {
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) return true;
    switch (byte) {
        case '_': case '-': case '+': case '=': case '^': case '$': case '@': case '%': case '&':
        case '(': case ')': case '{': case '}':
            return true;
        default:
            return false;
    }
}

}  // namespace

const char* tree_folder_name(TreeFolder folder) {
    static constexpr const char* kNames[kTreeFolders] = {"sprites", "patches", "flats", "graphics",
                                                         "sounds",  "music",   "maps",  "lumps"};
    return kNames[static_cast<std::size_t>(folder)];
}

std::string TreeNames::stem(TreeFolder folder, const EntryName& name) {
    std::size_t length = name.field.size();
    while (length > 0 && name.field[length - 1] == 0) --length;
    std::string base;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t byte = name.field[i];
        base.push_back(safe_file_name_byte(byte) ? static_cast<char>(byte) : '!');
    }
    const std::uint64_t key = EntryName::from_text(ascii_uppercase(base)).key();
    const std::uint32_t taken = ++taken_[static_cast<std::size_t>(folder)][key];
    std::string stem = tree_folder_name(folder);
    stem.push_back('/');
    stem.append(base);
    if (taken > 1) {
        stem.push_back('~');
        stem.append(std::to_string(taken));
    }
    return stem;
}

}  // namespace wad::wadout
