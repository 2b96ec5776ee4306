// Finding the files that share a base name: they sort together, as every
// name that begins with the base and a '.', so only that stretch of the
// listing is read.
#include "rawgen/base_name_clash.h"

namespace wad::rawgen {

std::vector<std::string> files_of_the_same_base(const ConvertibleName& name, const DirectoryListing& listing) {
    const std::string prefix = name.base + ".";
    std::vector<std::string> others;
    for (std::size_t at = listing.lower_bound(prefix); at < listing.size(); ++at) {
        const DirectoryListing::Entry entry = listing[at];
        if (!entry.name.starts_with(prefix)) break;
        if (entry.is_directory || entry.name == name.found) continue;
        const auto other = convertible_name(entry.name);
        if (other && other->base == name.base) others.push_back(entry.name);
    }
    return others;
}

std::string same_base_cause(const ConvertibleName& name, const std::vector<std::string>& others) {
    std::string names;
    for (std::size_t i = 0; i < others.size(); ++i) {
        if (i > 0) names += i + 1 == others.size() ? " and " : ", ";
        names += others[i];
    }
    return names + " would write " + raw_entry_name(name.base) + " too (keep one of them)";
}

}  // namespace wad::rawgen
