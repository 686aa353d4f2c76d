#pragma once
// The program's arguments, and its output to a terminal, as the rest of the program takes
// every name: UTF-8.

#include <string>
#include <vector>

namespace platform {

// The arguments after the program's own name. On POSIX systems they are argv's bytes as
// given; on Windows argv holds them in the ANSI code page, which cannot hold every name,
// so they are read from the command line in UTF-16 instead.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Has a terminal show the UTF-8 text the program writes as such: on Windows the console's
// output code page is set to UTF-8 (otherwise names outside the ANSI code page would show
// garbled); on POSIX systems the terminal's locale already decides, and nothing changes.
void UseUtf8Output();

}  // namespace platform
