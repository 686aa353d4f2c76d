/*
 * A fixed-size title-bar button that never takes focus and is drawn wholly from theme pictures
 * named button-kind-state. The constructor has the theme prepare the normal picture, and
 * paintEvent chooses the pressed, hover or normal picture from the button's state.
 */
#include "platform/widgets/TsuiTitleButton.h"

#include <QPainter>

#include "platform/widgets/TsuiBuiltInFileTheme.h"

namespace platform {

TsuiTitleButton::TsuiTitleButton(QWidget* parent, TsuiBuiltInFileTheme* theme, const QString& kind)
    : QAbstractButton(parent), theme_(theme), kind_(kind) {
  setObjectName(kind + "Button");
  // Without hover events, entering or leaving would not repaint, and the hover picture would lag.
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(kSize, kSize);
  theme_->Prepare(QStringLiteral("button-%1-normal").arg(kind_), QSize(kSize, kSize),
                  devicePixelRatioF());
}

void TsuiTitleButton::paintEvent(QPaintEvent*) {
  // A disabled button keeps its normal picture, faded, and shows no hover or press.
  const char* state = !isEnabled()   ? "normal"
                      : isDown()     ? "pressed"
                      : underMouse() ? "hover"
                                     : "normal";
  QPainter painter(this);
  if (!isEnabled()) painter.setOpacity(0.4);
  painter.drawPixmap(rect(), theme_->Picture(QStringLiteral("button-%1-%2").arg(kind_, state),
                                             QSize(kSize, kSize), devicePixelRatioF()));
}

}  // namespace platform
