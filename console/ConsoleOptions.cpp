/*
 * Turns the arguments after the program's name into one ConsoleOptions in a single pass, and gives
 * the help text. The first help, version or unknown option ends the reading and sets the action;
 * otherwise the action stays Convert unless no file was named.
 */
#include "console/ConsoleOptions.h"

ConsoleOptions ReadConsoleOptions(const std::vector<std::string>& arguments) {
  ConsoleOptions options;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    // An empty argument, a lone "-" and every argument after "--" are taken as file names, so "--
    // -q" names a file called "-q".
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      options.files.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "-q" || argument == "--quiet") {
      options.quiet = true;
    } else if (argument == "-h" || argument == "--help") {
      // Returns at once: later arguments, even unknown options, are never read.
      options.action = ConsoleOptions::Action::Help;
      return options;
    } else if (argument == "-v" || argument == "--version") {
      options.action = ConsoleOptions::Action::Version;
      return options;
    } else {
      options.action = ConsoleOptions::Action::UsageError;
      options.problem = "unknown option '" + argument + "'";
      return options;
    }
  }
  // Reached only when no option ended the reading, so "-q" alone or "--" with nothing after it is
  // a usage error.
  if (options.files.empty()) {
    options.action = ConsoleOptions::Action::UsageError;
    options.problem = "no file given";
  }
  return options;
}

std::string ConsoleUsage() {
  return "Usage: zcn-convert [--quiet] FILE...\n"
         "Converts each ZARVO channel file of generation A1.xx into one of generation A2.xx,\n"
         "written beside it as A2_xx_<name>, with the checks and steps of the window\n"
         "program's Open and Convert.\n"
         "\n"
         "Status lines go to standard output; each message, as 'Caption: text', to\n"
         "standard error.\n"
         "\n"
         "Options:\n"
         "  -q, --quiet    print only the messages, not the status lines\n"
         "  -h, --help     print this help and exit\n"
         "  -v, --version  print the program's version and exit\n"
         "\n"
         "Exit status: 0 when every file was converted, 1 when any was not, 2 for a\n"
         "command line that cannot be followed.\n";
}
