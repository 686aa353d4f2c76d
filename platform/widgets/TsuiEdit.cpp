/*
 * A skin-styled line edit whose text can be set and read from any thread.
 */
#include "platform/widgets/TsuiEdit.h"

#include "platform/threads/UiThread.h"
#include "platform/widgets/TsuiBuiltInFileTheme.h"

namespace platform {

TsuiEdit::TsuiEdit(QWidget* parent) : QLineEdit(parent) {
  setStyleSheet(TsuiBuiltInFileTheme::EditStyleSheet());
}

void TsuiEdit::SetText(const std::string& text) {
  RunOnUiThread([&] { setText(QString::fromStdString(text)); });
}

std::string TsuiEdit::Text() const {
  std::string text;
  // RunOnUiThread waits for the lambda, so text is filled before it is returned.
  RunOnUiThread([&] { text = QLineEdit::text().toStdString(); });
  return text;
}

}  // namespace platform
