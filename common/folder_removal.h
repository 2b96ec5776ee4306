// Removing and placing whole folders with system calls alone, so that a
// signal's handler may do it as well as the run's own code.
#pragma once

namespace wad {

// Removes the folder with every file and folder in it (a few levels deep,
// as the programs make them). What cannot be removed stays.
void remove_folder(const char* path);

// Moves the folder `from` onto `to` where nothing of that name is there; false
// (errno telling why, EEXIST where something is) otherwise.
bool move_folder_into_place(const char* from, const char* to);

}  // namespace wad
