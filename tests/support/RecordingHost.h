// A host for conversions run by the tests without a window: it keeps every status line,
// every box, in order, as "Caption: text" (the console program's form), and the progress
// shown; it asks to cancel only when told to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "channel/ConversionHost.h"

namespace fixture {

class RecordingHost : public ConversionHost {
 public:
  void AddStatusLine(const std::string& line) override { lines.push_back(line); }
  void ShowMessageBox(const std::string& caption, const std::string& text, BoxButtons) override {
    boxes.push_back(caption + ": " + text);
  }
  void SetConvertEnabled(bool enabled) override { convertEnabled = enabled; }
  void ShowErrorDialog(const std::string& caption, const std::string& text) override {
    boxes.push_back(caption + ": " + text);
  }
  int32_t GetBusy() const override { return busy; }
  void ShowProgress(int32_t percent) override { progress.push_back(percent); }
  // With cancelOnProgress, the user asks to cancel as soon as progress is shown.
  bool CancelRequested() const override { return cancelOnProgress && !progress.empty(); }

  std::vector<std::string> lines;
  std::vector<std::string> boxes;
  std::vector<int32_t> progress;
  bool convertEnabled = false;
  bool cancelOnProgress = false;
  int32_t busy = 0;
};

}  // namespace fixture
