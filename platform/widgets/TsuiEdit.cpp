#include "platform/widgets/TsuiEdit.h"

#include "platform/threads/UiThread.h"

namespace platform {

TsuiEdit::TsuiEdit(QWidget* parent) : QLineEdit(parent) {
  // Focused, the border turns the skin's caption blue and doubles, so it shows.
  setStyleSheet(
      QStringLiteral("QLineEdit { border: 1px solid black; background: white; }"
                     "QLineEdit:focus { border: 2px solid #4064a2; }"));
}

void TsuiEdit::SetText(const std::string& text) {
  RunOnUiThread([&] { setText(QString::fromStdString(text)); });
}

std::string TsuiEdit::Text() const {
  std::string text;
  RunOnUiThread([&] { text = QLineEdit::text().toStdString(); });
  return text;
}

}  // namespace platform
