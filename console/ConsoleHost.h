#pragma once
// The host a conversion reports to in a terminal: each status line the window's log
// would show goes to standard output, and each box the window would show goes to
// standard error as "Caption: text", so that any outcome can be found by its text.
// Nothing asks the user anything: a box is printed and the run goes on at once.

#include <cstdint>
#include <cstdio>
#include <string>

#include "channel/ConversionHost.h"

// The text as it may be shown on a terminal: control characters (C0, DEL and C1, which a
// file name may hold and a terminal would act on) are written as \xNN escapes.
std::string Printable(const std::string& text);

class ConsoleHost : public ConversionHost {
 public:
  // quiet keeps only the boxes.
  ConsoleHost(std::FILE* out, std::FILE* err, bool quiet) : out_(out), err_(err), quiet_(quiet) {}

  void AddStatusLine(const std::string& line) override;
  void ShowMessageBox(const std::string& caption, const std::string& text,
                      BoxButtons buttons) override;
  void SetConvertEnabled(bool) override {}
  void ShowErrorDialog(const std::string& caption, const std::string& text) override;
  int32_t GetBusy() const override { return busy_; }
  void ShowProgress(int32_t) override {}
  bool CancelRequested() const override { return false; }

  // Busy while a conversion runs, as the window's flag is.
  void SetBusy(bool busy) { busy_ = busy ? 1 : 0; }

 private:
  void PrintBox(const std::string& caption, const std::string& text);

  std::FILE* out_;
  std::FILE* err_;
  bool quiet_;
  int32_t busy_ = 0;
};
