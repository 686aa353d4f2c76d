#pragma once
// Names nobody can guess, for the files the program makes beside a target.

#include <string>

namespace platform {

// count letters and digits from the system's source of randomness.
std::string RandomLetters(std::string::size_type count);

}  // namespace platform
