// Wraps fuzz data into a small archive around it, so a target can aim the
// fuzzer at one kind of entry (a picture, a flat, a sound, a map).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Entries in order; an empty data string makes a marker.
std::string make_archive(const std::vector<std::pair<std::string, std::string>>& entries);

// A 768-byte palette file.
std::string sample_palette();
