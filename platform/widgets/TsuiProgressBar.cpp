#include "platform/widgets/TsuiProgressBar.h"

#include <algorithm>

#include "platform/threads/UiThread.h"
#include "platform/widgets/SkinLook.h"

namespace platform {

TsuiProgressBar::TsuiProgressBar(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 100);
  setValue(0);
  setTextVisible(true);
}

// The compressor's percentage is not clamped; the bar shows no more than all of it.
// From another thread the new value is posted, not waited for: the bar repaints itself
// at once, and a compressor that waited for every repaint would spend that long idle.
void TsuiProgressBar::SetPosition(int percent) {
  const int value = std::clamp(percent, 0, 100);
  PostToUiThread(this, [this, value] { setValue(value); });
}

// The text stands over both the done and the rest of the bar: black on white and on a
// light tint of the border's blue, legible on either whatever the desktop's palette.
void TsuiProgressBar::SetBorderColor(unsigned color) {
  const QColor border = TColorToQColor(color);
  const QColor done = border.lighter(170);
  RunOnUiThread([&] {
    setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid %1; background: white; "
                                 "color: black; text-align: center; }"
                                 "QProgressBar::chunk { background: %2; }")
                      .arg(border.name(), done.name()));
  });
}

}  // namespace platform
