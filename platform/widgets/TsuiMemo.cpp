#include "platform/widgets/TsuiMemo.h"

#include "platform/widgets/SkinLook.h"

namespace platform {

TsuiMemo::TsuiMemo(QWidget* parent) : QPlainTextEdit(parent), Lines(new TStrings(this)) {
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFrameShape(QFrame::NoFrame);
  // The log takes no typing, so Tab leaves it for the next control.
  setTabChangesFocus(true);
}

TsuiMemo::~TsuiMemo() { delete Lines; }

void TsuiMemo::SetBorderColor(uint32_t color) {
  // Focused, the border turns the skin's caption blue and doubles, so it shows.
  setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; background: white; }"
                               "QPlainTextEdit:focus { border: 2px solid #4064a2; }")
                    .arg(TColorToQColor(color).name()));
}

}  // namespace platform
