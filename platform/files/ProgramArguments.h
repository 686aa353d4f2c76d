#pragma once
// The program's arguments as the rest of the program takes every name: UTF-8.

#include <string>
#include <vector>

namespace platform {

// The arguments after the program's own name. On POSIX systems they are argv's bytes as
// given; on Windows argv holds them in the ANSI code page, which cannot hold every name,
// so they are read from the command line in UTF-16 instead.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace platform
