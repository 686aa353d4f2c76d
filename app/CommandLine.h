#pragma once
// The program's command line: zcn-converter [--help] [--version] [FILE].

#include <QStringList>
#include <optional>
#include <string>

struct CommandLine {
  // Set when the program is to end at once, with this status: 0 once help or the version
  // is printed, 2 after a usage error.
  std::optional<int> exitStatus;
  // The file to check once the window is up, as an absolute path.
  std::optional<std::string> file;
};

// Reads the arguments (the program's name first) and prints what they ask for: help and
// the version on standard output, a usage error as one line on standard error. Needs no
// application object, so that it answers without a display.
CommandLine ReadCommandLine(const QStringList& arguments);
