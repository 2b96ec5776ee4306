// A whole small archive built in memory: the entries' data after the header
// in the order given, the directory at the end. For the sample archive and
// the fuzz targets' fixtures; wadput streams the archives it writes.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace wad::tools {

// A PWAD of the named entries; an empty data string makes a marker.
std::string archive_image(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace wad::tools
