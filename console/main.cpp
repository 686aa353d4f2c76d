// zcn-convert: converts ZARVO channel files from generation A1.xx to A2.xx in a terminal.

#include <cstdio>
#include <exception>
#include <string>

#include "console/ConsoleHost.h"
#include "console/ConsoleOptions.h"
#include "console/FileConversion.h"
#include "platform/files/ProgramArguments.h"
#include "platform/files/TerminationCleanup.h"

namespace {

constexpr int kAllConverted = 0;
constexpr int kSomeFailed = 1;
constexpr int kUsageError = 2;

}  // namespace

int main(int argc, char** argv) {
  platform::UseUtf8Output();
  const ConsoleOptions options = ReadConsoleOptions(platform::ProgramArguments(argc, argv));
  switch (options.action) {
    case ConsoleOptions::Action::Help:
      std::fputs(ConsoleUsage().c_str(), stdout);
      return kAllConverted;
    case ConsoleOptions::Action::Version:
      std::printf("zcn-convert %s\n", ZCN_VERSION);
      return kAllConverted;
    case ConsoleOptions::Action::UsageError:
      std::fprintf(stderr, "zcn-convert: %s\nTry 'zcn-convert --help' for more information.\n",
                   Printable(options.problem).c_str());
      return kUsageError;
    case ConsoleOptions::Action::Convert:
      break;
  }

  // Ctrl+C, a terminal closed, or a kill ends a run without leaving its files behind.
  platform::InstallTerminationCleanup();
  ConsoleHost host(stdout, stderr, options.quiet);
  int status = kAllConverted;
  for (const std::string& file : options.files) {
    try {
      if (!ConvertFile(file, host)) status = kSomeFailed;
    } catch (const std::exception& e) {
      // A worker that could not be started: this file is not converted, the next ones are.
      std::fprintf(stderr, "zcn-convert: %s: %s\n", Printable(file).c_str(), e.what());
      status = kSomeFailed;
    }
  }
  return status;
}
