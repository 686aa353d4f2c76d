#include "platform/widgets/TsuiMemo.h"

#include "platform/widgets/SkinLook.h"
#include "platform/widgets/TsuiBuiltInFileTheme.h"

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

TsuiMemo::~TsuiMemo() {
  delete Lines;
}

void TsuiMemo::SetBorderColor(uint32_t color) {
  setStyleSheet(TsuiBuiltInFileTheme::MemoStyleSheet(TColorToQColor(color)));
}

}  // namespace platform
