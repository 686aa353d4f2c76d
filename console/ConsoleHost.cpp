#include "console/ConsoleHost.h"

std::string Printable(const std::string& text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  const auto escape = [&](unsigned char byte) {
    shown += "\\x";
    shown += kDigits[byte >> 4];
    shown += kDigits[byte & 0x0F];
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (byte < 0x20 || byte == 0x7F) {
      escape(byte);
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080..U+009F in UTF-8
      escape(byte);
      escape(next);
      ++i;
    } else {
      shown += text[i];
    }
  }
  return shown;
}

void ConsoleHost::AddStatusLine(const std::string& line) {
  if (quiet_) return;
  std::fprintf(out_, "%s\n", Printable(line).c_str());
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
  std::fprintf(err_, "%s: %s\n", Printable(caption).c_str(), Printable(line).c_str());
  std::fflush(err_);
}
