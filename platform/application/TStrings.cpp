#include "platform/application/TStrings.h"

#include <QPlainTextEdit>
#include <QScrollBar>

#include "platform/threads/UiThread.h"

namespace platform {

TStrings::TStrings(QPlainTextEdit* view) : view_(view) {}

// From another thread the line is posted, not waited for: laying out the memo again takes
// the UI thread a while, and a worker that waited for it would spend that long idle.
void TStrings::Add(const std::string& line) {
  PostToUiThread(view_, [this, line] { Append(line); });
}

void TStrings::Append(const std::string& line) {
  lines_.push_back(line);
  if (lines_.size() == 1) {
    view_->setPlainText(QString::fromStdString(line));
  } else {
    view_->appendPlainText(QString::fromStdString(line));
  }
  view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
}

void TStrings::Delete(int index) {
  RunOnUiThread([&] {
    if (index < 0 || index >= static_cast<int>(lines_.size())) return;
    lines_.erase(lines_.begin() + index);
    Show();
  });
}

void TStrings::Clear() {
  RunOnUiThread([&] {
    lines_.clear();
    view_->clear();
  });
}

int TStrings::Count() const {
  int count = 0;
  RunOnUiThread([&] { count = static_cast<int>(lines_.size()); });
  return count;
}

std::vector<std::string> TStrings::All() const {
  std::vector<std::string> all;
  RunOnUiThread([&] { all = lines_; });
  return all;
}

void TStrings::Show() {
  QStringList text;
  for (const std::string& line : lines_) text << QString::fromStdString(line);
  view_->setPlainText(text.join('\n'));
}

}  // namespace platform
