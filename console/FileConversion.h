#pragma once
// One file converted from the terminal, exactly as the window's Open followed by Convert
// would: the same check, the same conversion on a worker thread named as the window's,
// the same status lines and boxes, reported to the host given.

#include <string>

#include "console/ConsoleHost.h"

// Converts the file named by path (relative to the current directory, or absolute). True
// when its target was created.
bool ConvertFile(const std::string& path, ConsoleHost& host);
