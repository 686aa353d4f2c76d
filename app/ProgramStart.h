#pragma once
// The program's start-up, shared by its entry and by the tests, the benchmarks and the
// fuzz target, which drive the same window.

#include <optional>

// Starts the application, gives it the program's names, icon and title, and creates the
// main window as Form1. The window is not shown yet: Application->Run shows it.
void StartProgram();

// Starts the program as its command line asks (argv[0] is the program's name). Returns
// the status to end with when the command line ends the program at once (help, version,
// a usage error); otherwise the window is made as by StartProgram, and a file named on
// the command line is checked once the message loop runs, as a file dropped on the
// window is. Without a display the process ends here with status 1.
std::optional<int> StartFromCommandLine(int argc, char** argv);
