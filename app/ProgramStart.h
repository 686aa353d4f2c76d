#pragma once
// The program's start-up, shared by its entry and by the tests, the benchmarks and the
// fuzz target, which drive the same window.

// Starts the application, gives it the program's names, icon and title, and creates the
// main window as Form1. The window is not shown yet: Application->Run shows it.
void StartProgram();
