#pragma once
// The program's start-up, for the tests, the benchmarks and the fuzz target.

// Starts the application, gives it the program's title and creates the main window as
// Form1, in the order the program's entry does. The window is not shown yet.
void StartProgram();
