// Safe, unique base names for the files of a whole archive's tree.
#include "wadout/tree_names.h"

#include <algorithm>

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
    // Indexed by the enumerator's value, so the order here must follow TreeFolder's; a missing
    // name would leave a null pointer.
    static constexpr const char* kNames[kTreeFolders] = {"sprites", "patches", "flats", "graphics",
                                                         "sounds",  "music",   "maps",  "lumps"};
    return kNames[static_cast<std::size_t>(folder)];
}

// A key is stored once, in the run or the tail; repeats only raise its count. Every call counts as
// a use, so asking twice for one entry would number it twice.
std::uint32_t TreeNames::take(std::size_t folder, std::uint64_t key) {
    static constexpr std::size_t kTail = 1024;
    Taken& taken = taken_[folder];
    const bool seen = std::binary_search(taken.sorted.begin(), taken.sorted.end(), key) ||
                      std::find(taken.tail.begin(), taken.tail.end(), key) != taken.tail.end();
    // The count starts at 0, so the second use returns 1 and the third 2.
    if (seen) return repeated_[folder][key]++ + 1;
    taken.tail.push_back(key);
    if (taken.tail.size() >= kTail) {
        std::sort(taken.tail.begin(), taken.tail.end());
        // Kept as an index, since the insert may reallocate and invalidate iterators. Both halves
        // must be sorted for the merge, and the whole for binary_search.
        const std::size_t middle = taken.sorted.size();
        taken.sorted.insert(taken.sorted.end(), taken.tail.begin(), taken.tail.end());
        std::inplace_merge(taken.sorted.begin(), taken.sorted.begin() + static_cast<std::ptrdiff_t>(middle),
                           taken.sorted.end());
        taken.tail.clear();
    }
    return 0;
}

std::string TreeNames::stem(TreeFolder folder, const EntryName& name) {
    // Only trailing NULs are dropped; one inside the name becomes '!'.
    std::size_t length = name.field.size();
    while (length > 0 && name.field[length - 1] == 0) --length;
    std::string base;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t byte = name.field[i];
        base.push_back(safe_file_name_byte(byte) ? static_cast<char>(byte) : '!');
    }
    // The key comes from the replaced, uppercased name, while the file keeps its case: "VILE[1"
    // then "vile]1" share VILE!1 and give "VILE!1" and "vile!1~2".
    const std::uint64_t key = EntryName::from_text(ascii_uppercase(base)).key();
    const std::uint32_t taken = take(static_cast<std::size_t>(folder), key) + 1;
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
