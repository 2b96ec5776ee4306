// The few places where the programs meet the operating system beyond plain
// files: the start-up directory, the directory listing, and removing and
// renaming files.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "common/directory_listing.h"

namespace wad {

namespace platform {

// Changes the current directory; a failure is ignored.
void change_directory_quietly(const std::string& directory);

// True when the stream is a terminal (a person can read and answer there).
bool is_terminal(std::FILE* stream);

// The value of an environment variable, or the fallback when it is not set.
std::string environment_or(const char* name, const std::string& fallback);

// Every entry of the directory except "." and "..", sorted by name (byte
// order), so that a walk over it is the same on every run. Nothing when the
// directory cannot be opened or read.
std::optional<DirectoryListing> directory_entries(const std::string& directory);

bool path_exists(const std::string& path);
// True when the two paths name the same entry of the same directory,
// whether or not a file is there yet.
bool same_place(const std::string& first, const std::string& second);
bool is_directory(const std::string& path);
// A regular file, following links (false when nothing is there).
bool is_regular_file(const std::string& path);
bool remove_file(const std::string& path);
// Makes the directory, and those above it that are missing; true when it is
// there afterwards.
bool make_directories(const std::string& path);
// Gives `to` the permission bits of `from`.
bool copy_mode(const std::string& from, const std::string& to);
// Replaces `to` by `from` in one step.
bool rename_file(const std::string& from, const std::string& to);

}  // namespace platform

}  // namespace wad
