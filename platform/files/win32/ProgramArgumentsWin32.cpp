#include "Win32Files.h"
#include "platform/files/ProgramArguments.h"

// After windows.h (through Win32Files.h), which it needs.
#include <shellapi.h>

namespace platform {

// Windows splits the command line by the same rules as the C library that made argv.
std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> utf8;
  if (arguments == nullptr) return utf8;
  for (int i = 1; i < count; ++i) utf8.push_back(win32::Narrow(arguments[i]));
  ::LocalFree(arguments);
  return utf8;
}

void UseUtf8Output() {
  ::SetConsoleOutputCP(CP_UTF8);
}

}  // namespace platform
