// The checks that refuse a file return false and leave the cause, a few
// words the message line ends with, in a string of the caller's.
#pragma once

#include <string>
#include <utility>

namespace wad {

// Sets the cause of a refusal; returns false.
inline bool refused(std::string& why, std::string cause) {
    why = std::move(cause);
    return false;
}

}  // namespace wad
