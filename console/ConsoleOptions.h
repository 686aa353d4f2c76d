#pragma once
// The console program's command line: `zcn-convert [--quiet] FILE...`.

#include <string>
#include <vector>

struct ConsoleOptions {
  enum class Action { Convert, Help, Version, UsageError };

  Action action = Action::Convert;
  bool quiet = false;
  std::vector<std::string> files;
  // What was wrong, for a usage error.
  std::string problem;
};

// Reads the arguments after the program's name. Options may stand anywhere before "--";
// every argument after it is a file.
ConsoleOptions ReadConsoleOptions(const std::vector<std::string>& arguments);

// The text of --help.
std::string ConsoleUsage();
