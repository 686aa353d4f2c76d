#pragma once
// Qt cannot start its GUI without a display to connect to (or without a platform plugin
// that works there); it then reports a fatal error and aborts the process, which ends
// with status 134 and, where enabled, a core dump. While a guard lives, Qt's messages are
// held back; if Qt gives up, the program writes one line on standard error and ends with
// status 1 instead. Otherwise the held messages are passed on when the guard goes.
//
// One guard at a time, around the construction of the application object.

namespace platform {

class GuiStartGuard {
 public:
  explicit GuiStartGuard(const char* programName);
  ~GuiStartGuard();
  GuiStartGuard(const GuiStartGuard&) = delete;
  GuiStartGuard& operator=(const GuiStartGuard&) = delete;
};

}  // namespace platform
