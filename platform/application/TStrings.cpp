#include "platform/application/TStrings.h"

#include <QMetaObject>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "platform/threads/UiThread.h"

namespace platform {

TStrings::TStrings(QPlainTextEdit* view) : view_(view) {}

// From another thread the line is posted, not waited for: laying out the memo again takes
// the UI thread a while, and a worker that waited for it would spend that long idle.
// Posted events are handled in the order posted, so the line is in the memo before
// anything the same thread asks of the UI thread afterwards; the event goes with the memo
// if the memo goes first.
void TStrings::Add(const std::string& line) {
  if (OnUiThread()) {
    Append(line);
    return;
  }
  QMetaObject::invokeMethod(
      view_, [this, line] { Append(line); }, Qt::QueuedConnection);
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
