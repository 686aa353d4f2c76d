#include "console/ConsoleHost.h"

void ConsoleHost::AddStatusLine(const std::string& line) {
  if (quiet_) return;
  std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
}

void ConsoleHost::ShowMessageBox(const std::string& caption, const std::string& text, BoxButtons) {
  PrintBox(caption, text);
}

void ConsoleHost::ShowErrorDialog(const std::string& caption, const std::string& text) {
  PrintBox(caption, text);
}

// One line per box: a text's own line ends (one box's text ends in a line feed) would
// only leave empty lines between the outcomes.
void ConsoleHost::PrintBox(const std::string& caption, const std::string& text) {
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // Standard output first, so that a terminal shows the lines and the box in their order.
  std::fflush(out_);
  std::fprintf(err_, "%s: %s\n", caption.c_str(), line.c_str());
  std::fflush(err_);
}
