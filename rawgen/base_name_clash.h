// One base name, one raw entry file: the other convertible files of the
// directory that share a file's base name (X.PCX beside X.PNG) and would
// write its raw entry file too.
#pragma once

#include <string>
#include <vector>

#include "rawgen/convertible_name.h"

namespace wad::rawgen {

// The names, in the listing's order, of the other convertible files (not
// subdirectories) whose base name is the file's own; empty for most.
std::vector<std::string> files_of_the_same_base(const ConvertibleName& name, const DirectoryListing& listing);

// The refusal's words for the file: "X.PNG would write X.DRI too (keep one
// of them)"; more names are joined by commas and "and".
std::string same_base_cause(const ConvertibleName& name, const std::vector<std::string>& others);

}  // namespace wad::rawgen
